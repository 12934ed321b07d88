//===- ExportTranslations.h - The DOT and HTML exports ----------*- C++ -*-===//
//
// Registration of the translations from problem instances to pictures.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_EXPORTTRANSLATIONS_H
#define SSP_TRANSLATE_EXPORTTRANSLATIONS_H

namespace orvane::ssp {

/// `--ssp-to-dot`: each instance as a Graphviz digraph, its critical path or
/// RecMII recurrence highlighted.
void registerSSPToDotTranslation();

/// `--ssp-to-html`: one self-contained HTML schedule report per module.
void registerSSPToHtmlTranslation();

} // namespace orvane::ssp

#endif // SSP_TRANSLATE_EXPORTTRANSLATIONS_H
