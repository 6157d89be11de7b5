// Properties of the engine over generated input: only blanks change, the line
// count is kept, formatting twice equals formatting once, balanced code
// reports no nesting error, and each style option has its own effect in
// every combination with the others.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "format/indent_line.h"
#include "format/split_code_line.h"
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

// Joinable: the code of a line that may stand among other statements joined
// by colons, or empty: no comment, no line number or label before a later
// statement, no directive, no continuation; an If (which takes the rest of
// its line) only last.
std::string_view Joinable(const std::string& line, bool first, CodeLine& split) {
  SplitCodeLine(line, split);
  const std::string_view code = split.code;
  if (code.empty() || !split.comment.empty() || code.ends_with(" _") || code.front() == '#') return {};
  if (!first && split.statement != code) return {};
  if (first && split.keyword == "IF") return {};
  return code;
}

// Variant: lines with some of them changed, and for each line kept as it was
// its index in the variant.
struct Variant {
  std::vector<std::string> lines;
  std::vector<std::pair<std::size_t, std::size_t>> kept;  // index in the original, index in the variant
  int changed = 0;
};

// Joined: every second pair of lines that may be joined, from start, becomes
// one line of statements ("a: b").
Variant Joined(const std::vector<std::string>& lines, std::size_t start) {
  Variant variant;
  CodeLine split;
  bool continues = false;  // the line before ended in " _"
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool startsStatement = !continues;
    SplitCodeLine(lines[i], split);
    continues = split.code.ends_with(" _");
    if (i >= start && startsStatement && i + 1 < lines.size()) {
      const std::string first(Joinable(lines[i], true, split));
      const std::string second(first.empty() ? std::string_view() : Joinable(lines[i + 1], false, split));
      if (!second.empty()) {
        variant.lines.push_back(first + ": " + second);
        ++variant.changed;
        ++i;
        continues = false;
        continue;
      }
    }
    variant.kept.emplace_back(i, variant.lines.size());
    variant.lines.push_back(lines[i]);
  }
  return variant;
}

// Split: every line of several statements whose later ones may stand alone
// becomes one line per statement.
Variant Split(const std::vector<std::string>& lines) {
  Variant variant;
  CodeLine split;
  bool continues = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const bool startsStatement = !continues;
    SplitCodeLine(lines[i], split);
    continues = split.code.ends_with(" _");
    std::vector<std::string> parts;
    if (startsStatement && !Joinable(lines[i], true, split).empty() && !split.rest.empty()) {
      parts.emplace_back(split.code.substr(0, split.first.data() + split.first.size() - split.code.data()));
      std::string_view rest = split.rest;
      for (std::string_view s = NextStatement(rest); !s.empty(); s = NextStatement(rest)) {
        if (IsDigit(s.front())) parts.clear();  // would be a line number on a line of its own
        if (parts.empty()) break;
        parts.emplace_back(s);
      }
    }
    if (parts.size() < 2) {
      variant.kept.emplace_back(i, variant.lines.size());
      variant.lines.push_back(lines[i]);
      continue;
    }
    ++variant.changed;
    for (std::string& part : parts) variant.lines.push_back(std::move(part));
  }
  return variant;
}

// Statements joined by colons and statements on lines of their own leave the
// same levels for the lines below: every line kept comes out as it did.
TEST(Properties, StatementsJoinedOrSplitLeaveTheSameLevelsBelow) {
  const FormatStyle styles[] = {FormatStyle{}, FormatStyle{3, true, 2, true, 40}};
  int joined = 0;
  int splitLines = 0;
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    for (const bool form : {false, true}) {
      const std::string text =
          form ? GenerateForm(seed, 300, true, Dialect::Vb6) : GenerateModule(seed, 300, true, Dialect::Vb6);
      const std::vector<std::string> lines = SplitCrLf(text);
      const Variant variants[] = {Joined(lines, 0), Joined(lines, 1), Split(lines)};
      joined += variants[0].changed + variants[1].changed;
      splitLines += variants[2].changed;
      for (const FormatStyle& style : styles) {
        const Formatted original = Format(lines, style);
        for (const Variant& variant : variants) {
          SCOPED_TRACE(::testing::Message() << "seed " << seed << (form ? " form" : " module") << ", "
                                            << &variant - variants << ", style " << style.indent);
          const Formatted changed = Format(variant.lines, style);
          EXPECT_EQ(changed.nestingErrors, 0);
          for (const auto& [at, in] : variant.kept) {
            ASSERT_EQ(changed.lines[in], original.lines[at]) << "line " << at + 1 << ": " << lines[at];
          }
        }
      }
    }
  }
  // The generated texts hold enough of both.
  EXPECT_GT(joined, 1000);
  EXPECT_GT(splitLines, 100);
}

// Lead: the blanks a formatted line starts with.
std::size_t Lead(std::string_view line) { return std::min(line.find_first_not_of(' '), line.size()); }

// LineKind: what a line is, for the checks of each option's own effect.
struct LineKind {
  bool blank = false;      // no code and no comment
  bool numbered = false;   // starts a statement with a line number: flush left
  bool continued = false;  // a later line of a statement continued with " _"
  bool directive = false;  // #If ... Then, #ElseIf, #Else, #End If or #Const starting a statement
  bool select = false;     // a Select Case line of one statement
  bool caseLine = false;   // a Case line starting a statement
  bool endSelect = false;  // an End Select line of one statement
  bool continues = false;  // ends in " _"
  bool comment = false;    // code with an end-of-line comment after it
};

std::vector<LineKind> KindsOf(const std::vector<std::string>& lines) {
  std::vector<LineKind> kinds;
  CodeLine split;
  bool continues = false;
  for (const std::string& line : lines) {
    SplitCodeLine(line, split);
    LineKind kind;
    kind.blank = split.code.empty() && split.comment.empty();
    kind.continued = continues;
    kind.continues = split.code.ends_with(" _");
    kind.comment = !split.code.empty() && !split.comment.empty();
    if (!continues && !split.code.empty()) {
      const std::string_view keyword = split.keyword;
      kind.numbered = IsDigit(split.code.front());
      kind.directive = keyword == "#ELSEIF" || keyword == "#ELSE" || keyword == "#END" || keyword == "#CONST" ||
                       (keyword == "#IF" && EndsWithIgnoreCase(split.first, "THEN"));
      kind.caseLine = keyword == "CASE";
      kind.select = keyword == "SELECT" && split.rest.empty();
      kind.endSelect = keyword == "END" && split.rest.empty() && EqualsIgnoreCase(split.first, "End Select");
    }
    continues = kind.continues;
    kinds.push_back(kind);
  }
  return kinds;
}

// Counts of the lines each option's check looked at, so that the generated
// texts are seen to hold them.
struct EffectCounts {
  int widths = 0;
  int cases = 0;
  int continued = 0;
  int directives = 0;
  int comments = 0;
};

// ExpectWidthEffect: Indent sets the blanks per level: at width 3 every line
// has three times its blanks at width 1, whatever the other options.
void ExpectWidthEffect(const std::vector<std::string>& lines, const FormatStyle& style, EffectCounts& counts) {
  FormatStyle one = style;
  one.indent = 1;
  FormatStyle three = style;
  three.indent = 3;
  const Formatted narrow = Format(lines, one);
  const Formatted wide = Format(lines, three);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ASSERT_EQ(Lead(wide.lines[i]), 3 * Lead(narrow.lines[i])) << "line " << i + 1 << ": " << lines[i];
    counts.widths += Lead(narrow.lines[i]) > 0 ? 1 : 0;
  }
}

// ExpectCaseEffect: each Case line stands one level inside its Select with
// IndentCase, at its Select's column without; End Select at its Select's
// column. The Select of a Case is found in the classic layout of the same
// text: the nearest line above it at its depth or less (other than lines put
// flush left by rule) is its Select or a Case before it.
void ExpectCaseEffect(const std::vector<std::string>& out, const std::vector<std::string>& classic,
                      const std::vector<LineKind>& kinds, const FormatStyle& style, EffectCounts& counts) {
  const std::size_t step = static_cast<std::size_t>(style.indent);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!(kinds[i].caseLine || kinds[i].endSelect) || kinds[i].numbered) continue;
    std::size_t above = i;
    while (above-- > 0) {
      const LineKind& kind = kinds[above];
      if (kind.blank || kind.numbered || kind.continued || (kind.directive && style.directivesColumn1)) continue;
      if (Lead(classic[above]) <= Lead(classic[i])) break;
    }
    if (above > i || !(kinds[above].select || kinds[above].caseLine) || Lead(classic[above]) != Lead(classic[i])) {
      continue;  // an odd layout of the generated text: a Case of a Select in another #If branch
    }
    std::size_t expected = Lead(out[above]);
    if (kinds[above].select && kinds[i].caseLine && style.indentCase) expected += step;
    if (kinds[above].caseLine && kinds[i].endSelect && style.indentCase) expected -= step;
    ASSERT_EQ(Lead(out[i]), expected) << "line " << i + 1 << " below line " << above + 1 << ": " << out[i];
    ++counts.cases;
  }
}

// ExpectContinuationEffect: with ContinuationIndent, every later line of a
// statement continued with " _" stands that many levels deeper than the
// statement's first line (not a numbered one, which is flush left by rule).
void ExpectContinuationEffect(const std::vector<std::string>& out, const std::vector<LineKind>& kinds,
                              const FormatStyle& style, EffectCounts& counts) {
  if (style.continuationIndent == 0) return;
  std::size_t first = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!kinds[i].continued) {
      first = i;
      continue;
    }
    if (kinds[first].numbered || kinds[i].blank) continue;
    ASSERT_EQ(Lead(out[i]), Lead(out[first]) + static_cast<std::size_t>(style.continuationIndent * style.indent))
        << "line " << i + 1 << ", continuing line " << first + 1 << ": " << out[i];
    ++counts.continued;
  }
}

// ExpectDirectiveEffect: with DirectivesColumn1 every directive line starts
// in column 1.
void ExpectDirectiveEffect(const std::vector<std::string>& out, const std::vector<LineKind>& kinds,
                           const FormatStyle& style, EffectCounts& counts) {
  if (!style.directivesColumn1) return;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!kinds[i].directive) continue;
    ASSERT_EQ(Lead(out[i]), 0u) << "line " << i + 1 << ": " << out[i];
    ++counts.directives;
  }
}

// ExpectCommentEffect: an end-of-line comment starts where CommentColumn
// puts it: at the column (one blank after longer code), at its column in the
// source (the next multiple of 4 when the code now reaches it), or at the
// next multiple of 4 after the code (numbered lines count their indentation
// there, and are left out).
void ExpectCommentEffect(const std::vector<std::string>& in, const std::vector<std::string>& out,
                         const std::vector<LineKind>& kinds, const FormatStyle& style, EffectCounts& counts) {
  CodeLine before;
  CodeLine after;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!kinds[i].comment || kinds[i].numbered) continue;
    SplitCodeLine(in[i], before);
    SplitCodeLine(out[i], after);
    const std::size_t codeEnd = static_cast<std::size_t>(after.code.data() + after.code.size() - out[i].data());
    const std::size_t start = static_cast<std::size_t>(after.comment.data() - out[i].data());
    const std::size_t next4 = codeEnd + 4 - codeEnd % 4;
    std::size_t expected = next4;
    if (style.commentColumn == KeepCommentColumn) {
      const auto source = static_cast<std::size_t>(before.comment.data() - in[i].data());
      expected = source > codeEnd ? source : next4;
    } else if (style.commentColumn != CommentAfterCode) {
      expected = std::max(static_cast<std::size_t>(style.commentColumn - 1), codeEnd + 1);
    }
    ASSERT_EQ(start, expected) << "line " << i + 1 << ": " << out[i];
    ++counts.comments;
  }
}

// Every combination of the style options keeps the properties, finds the
// nesting errors the classic style finds, and shows each option's own
// effect whatever the others are.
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
  EffectCounts counts;
  for (std::uint32_t seed = 1; seed <= 6; ++seed) {
    for (const bool balanced : {true, false}) {
      for (const bool form : {false, true}) {
        const std::string text = form ? GenerateForm(seed, 300, balanced, Dialect::Vb6)
                                      : GenerateModule(seed, 300, balanced, Dialect::Vb6);
        const std::vector<std::string> lines = SplitCrLf(text);
        const std::vector<LineKind> kinds = KindsOf(lines);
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

          ExpectWidthEffect(lines, style, counts);
          ExpectDirectiveEffect(once.lines, kinds, style, counts);
          ExpectCommentEffect(lines, once.lines, kinds, style, counts);
          // The rules of levels hold where the levels are sound.
          if (!balanced) continue;
          FormatStyle classicCase = style;
          classicCase.indentCase = false;
          classicCase.continuationIndent = 0;
          ExpectCaseEffect(once.lines, Format(lines, classicCase).lines, kinds, style, counts);
          ExpectContinuationEffect(once.lines, kinds, style, counts);
        }
      }
    }
  }
  // The generated texts hold enough of each.
  EXPECT_GT(counts.widths, 10000);
  EXPECT_GT(counts.cases, 100);
  EXPECT_GT(counts.continued, 100);
  EXPECT_GT(counts.directives, 100);
  EXPECT_GT(counts.comments, 1000);
}

}  // namespace
}  // namespace lw
