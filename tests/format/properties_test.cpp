// Properties of the engine over generated input: only blanks change, the line
// count is kept, formatting twice equals formatting once, and balanced code
// reports no nesting error.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format/indent_line.h"
#include "support/engine_pass.h"
#include "vbgen.h"

namespace lw {
namespace {

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

using Formatted = testing::EnginePass;

Formatted Format(const std::vector<std::string>& lines, const FormatStyle& style) {
  return testing::PassThroughEngine(lines, style);
}

std::string WithoutBlanks(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

void ExpectOnlyBlanksChange(const std::vector<std::string>& in, const std::vector<std::string>& out) {
  ASSERT_EQ(in.size(), out.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    ASSERT_EQ(WithoutBlanks(in[i]), WithoutBlanks(out[i])) << "line " << i + 1 << ": " << in[i];
  }
}

// The VB3/VB4 texts and the VB5/VB6 texts (Enum, Friend, labels, numbered
// one-word statements, one-line loops, continued one-line Ifs, #If branches,
// multi-byte text).
TEST(Properties, GeneratedModulesAndForms) {
  struct Variant {
    Dialect dialect;
    bool balanced;
    bool form;
  };
  std::vector<Variant> variants;
  for (const Dialect dialect : {Dialect::Vb4, Dialect::Vb6}) {
    for (const bool balanced : {true, false}) {
      for (const bool form : {false, true}) variants.push_back({dialect, balanced, form});
    }
  }
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (const Variant& v : variants) {
      SCOPED_TRACE(::testing::Message() << (v.dialect == Dialect::Vb6 ? "VB6" : "VB4") << " seed " << seed
                                        << (v.balanced ? " balanced" : " unbalanced")
                                        << (v.form ? " form" : " module"));
      const std::string text =
          v.form ? GenerateForm(seed, 300, v.balanced, v.dialect) : GenerateModule(seed, 300, v.balanced, v.dialect);
      const std::vector<std::string> lines = SplitCrLf(text);
      const FormatStyle width{static_cast<int>(seed % 5)};
      const Formatted once = Format(lines, width);
      ExpectOnlyBlanksChange(lines, once.lines);
      const Formatted twice = Format(once.lines, width);
      EXPECT_EQ(twice.lines, once.lines);
      if (v.balanced) {
        EXPECT_EQ(once.nestingErrors, 0);
      }
    }
  }
}

// Lines of keywords, markers, quotes, blanks and arbitrary bytes: only blanks
// change, and formatting twice equals formatting once.
TEST(Properties, ArbitraryBytes) {
  std::uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 16;
  };
  const char* const tokens[] = {" ",    "\t",     "'",    "\"",   "REM",  "Rem",    "If",   "Then", " _",
                                 ":",    "End",    "Begin", "Next", "Sub",  "100",    "x = 1", "(",   "\x80",
                                 "\xff", "Enum",   "Type", "Friend", "#If", "#Else", "#End", "For",  "With",
                                 "Loop", "L1:",    "Else", "\x95\x5c", "\x83\x7c"};
  for (int file = 0; file < 400; ++file) {
    std::vector<std::string> lines;
    for (int i = 0; i < 50; ++i) {
      std::string line;
      const unsigned length = next() % 12;
      for (unsigned j = 0; j < length; ++j) {
        if (next() % 5 == 0) {
          line += static_cast<char>(next() % 256);
        } else {
          line += tokens[next() % std::size(tokens)];
        }
      }
      std::erase(line, '\r');
      std::erase(line, '\n');
      lines.push_back(line);
    }
    for (const FormatStyle& style : {FormatStyle{}, FormatStyle{3, true, 2, true, KeepCommentColumn}}) {
      const Formatted once = Format(lines, style);
      ExpectOnlyBlanksChange(lines, once.lines);
      EXPECT_EQ(Format(once.lines, style).lines, once.lines);
    }
  }
}

// Every combination of the style options keeps the properties, and finds
// the nesting errors the classic style finds.
TEST(Properties, EveryCombinationOfStyleOptions) {
  std::vector<FormatStyle> styles;
  for (const bool indentCase : {false, true}) {
    for (const int continuation : {0, 1, 4}) {
      for (const bool directives : {false, true}) {
        for (const int comments : {CommentAfterCode, KeepCommentColumn, 40}) {
          styles.push_back(FormatStyle{2, indentCase, continuation, directives, comments});
        }
      }
    }
  }
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const bool balanced : {true, false}) {
      for (const bool form : {false, true}) {
        const std::string text = form ? GenerateForm(seed, 300, balanced, Dialect::Vb6)
                                      : GenerateModule(seed, 300, balanced, Dialect::Vb6);
        const std::vector<std::string> lines = SplitCrLf(text);
        const int classicErrors = Format(lines, FormatStyle{}).nestingErrors;
        for (const FormatStyle& style : styles) {
          SCOPED_TRACE(::testing::Message() << "seed " << seed << (balanced ? " balanced" : " unbalanced")
                                            << (form ? " form" : " module") << ", case " << style.indentCase
                                            << " continuation " << style.continuationIndent << " directives "
                                            << style.directivesColumn1 << " comments " << style.commentColumn);
          const Formatted once = Format(lines, style);
          ExpectOnlyBlanksChange(lines, once.lines);
          EXPECT_EQ(Format(once.lines, style).lines, once.lines);
          EXPECT_EQ(once.nestingErrors, classicErrors);
        }
      }
    }
  }
}

}  // namespace
}  // namespace lw
