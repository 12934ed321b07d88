//===- ExportText.cpp - Text from the IR in DOT and HTML ------------------===//

#include "ExportText.h"

#include "llvm/ADT/Twine.h"
#include "llvm/Support/ConvertUTF.h"
#include "llvm/Support/Format.h"

using namespace orvane::ssp;
using namespace orvane::ssp::exporter;
using llvm::raw_ostream;
using llvm::StringRef;

/// Writes `text` through `writeAscii` for each printable ASCII character;
/// valid multi-byte UTF-8 goes out unchanged, control characters as their
/// Unicode control pictures (U+2400..U+2421), invalid bytes as U+FFFD.
template <typename WriteAscii>
static void writeSanitized(raw_ostream &os, StringRef text,
                           WriteAscii writeAscii) {
  const auto *bytes = reinterpret_cast<const llvm::UTF8 *>(text.data());
  const llvm::UTF8 *end = bytes + text.size();
  while (bytes < end) {
    unsigned char c = *bytes;
    if (c < 0x80) {
      if (c < 0x20) {
        // U+2400 + c, in UTF-8: E2 90 (80 + c).
        os << "\xE2\x90" << static_cast<char>(0x80 + c);
      } else if (c == 0x7F) {
        os << "\xE2\x90\xA1";
      } else {
        writeAscii(static_cast<char>(c));
      }
      ++bytes;
      continue;
    }
    unsigned size = llvm::getUTF8SequenceSize(bytes, end);
    if (size == 0) {
      os << "\xEF\xBF\xBD";
      ++bytes;
      continue;
    }
    os.write(reinterpret_cast<const char *>(bytes), size);
    bytes += size;
  }
}

raw_ostream &exporter::operator<<(raw_ostream &os, HtmlText text) {
  writeSanitized(os, text.text, [&](char c) {
    switch (c) {
    case '&':
      os << "&amp;";
      break;
    case '<':
      os << "&lt;";
      break;
    case '>':
      os << "&gt;";
      break;
    case '"':
      os << "&quot;";
      break;
    case '\'':
      os << "&#39;";
      break;
    default:
      os << c;
    }
  });
  return os;
}

raw_ostream &exporter::operator<<(raw_ostream &os, DotText text) {
  writeSanitized(os, text.text, [&](char c) {
    if (c == '"' || c == '\\')
      os << '\\';
    os << c;
  });
  return os;
}

raw_ostream &exporter::operator<<(raw_ostream &os, DotString text) {
  return os << '"' << dotText(text.text) << '"';
}

std::string exporter::truncateText(StringRef text, size_t maxCodePoints) {
  const auto *begin = reinterpret_cast<const llvm::UTF8 *>(text.data());
  const llvm::UTF8 *end = begin + text.size();
  const llvm::UTF8 *bytes = begin;
  for (size_t count = 0; bytes < end; ++count) {
    if (count == maxCodePoints)
      return (text.take_front(bytes - begin) + "...").str();
    // An invalid byte counts as one character; the escaping replaces it.
    unsigned size = *bytes < 0x80 ? 1 : llvm::getUTF8SequenceSize(bytes, end);
    bytes += size ? size : 1;
  }
  return text.str();
}
