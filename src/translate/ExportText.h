//===- ExportText.h - Text from the IR in DOT and HTML ----------*- C++ -*-===//
//
// Text from the IR goes through exactly one escaping helper per output
// language, written straight to the stream.
//
//===----------------------------------------------------------------------===//

#ifndef SSP_TRANSLATE_EXPORTTEXT_H
#define SSP_TRANSLATE_EXPORTTEXT_H

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

namespace orvane::ssp::exporter {

/// Text for HTML element content and attribute values: `& < > " '` become
/// entities, control characters their visible pictures, invalid UTF-8 the
/// replacement character.
struct HtmlText {
  llvm::StringRef text;
};
inline HtmlText html(llvm::StringRef text) { return {text}; }
llvm::raw_ostream &operator<<(llvm::raw_ostream &os, HtmlText text);

/// Text inside a DOT quoted string: `"` and `\` are escaped (so no label
/// escape such as `\N` survives), control characters and invalid UTF-8 as
/// above. Line breaks of a label are written as `\n` between the pieces.
struct DotText {
  llvm::StringRef text;
};
inline DotText dotText(llvm::StringRef text) { return {text}; }
llvm::raw_ostream &operator<<(llvm::raw_ostream &os, DotText text);

/// A whole DOT quoted string: `"`, the escaped text, `"`.
struct DotString {
  llvm::StringRef text;
};
inline DotString dotString(llvm::StringRef text) { return {text}; }
llvm::raw_ostream &operator<<(llvm::raw_ostream &os, DotString text);

/// At most `maxCodePoints` code points of `text` (whole UTF-8 sequences),
/// with "..." appended when cut.
std::string truncateText(llvm::StringRef text, size_t maxCodePoints);

} // namespace orvane::ssp::exporter

#endif // SSP_TRANSLATE_EXPORTTEXT_H
