//===- FormatNameTest.cpp - Names as the reports write them ---------------===//

#include "ssp/Scheduling/Problem.h"

#include "gtest/gtest.h"

#include <set>

using orvane::ssp::sched::formatName;

namespace {

// Runs formatName over a table of names and checks the exact text, that it holds no newline, and
// that no two names in the table share one.
TEST(FormatNameTest, QuotesOnlyWhatWouldBeLost) {
  struct Case {
    const char *name;
    const char *written;
  } cases[] = {
      {"kernel", "kernel"},
      {"a b-c", "a b-c"},
      {"q\"uote\\", "q\"uote\\"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xFFx", "\"\\FFx\""},
      {"\xFEx", "\"\\FEx\""},
      {"two\nlines", "\"two\\0Alines\""},
      {"tab\t", "\"tab\\09\""},
      {"\"quoted\"", "\"\\22quoted\\22\""},
      {"\xC3", "\"\\C3\""},
  };
  // insert reports false for a text already seen, as if \xFFx and \xFEx both became one
  // replacement character.
  std::set<std::string> seen;
  for (const Case &c : cases) {
    std::string written = formatName(c.name);
    EXPECT_EQ(written, c.written) << c.name;
    EXPECT_EQ(written.find('\n'), std::string::npos);
    EXPECT_TRUE(seen.insert(written).second) << "two names written " << written;
  }
}

} // namespace
