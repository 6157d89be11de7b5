#include "lsp/outline.h"

#include <optional>

#include "common/text.h"
#include "format/format_run.h"
#include "format/level_change.h"
#include "format/split_code_line.h"

namespace lw::lsp {
namespace {

// Word: a blank-delimited word and where it starts in its line.
struct Word {
  std::string_view text;
  std::size_t at = 0;
};

// Words splits text (a view into line) at blanks and tabs.
std::vector<Word> Words(std::string_view text, std::string_view line) {
  std::vector<Word> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t from = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > from) words.push_back({text.substr(from, i - from), static_cast<std::size_t>(text.data() - line.data()) + from});
  }
  return words;
}

bool Is(const Word& word, std::string_view upper) { return EqualsIgnoreCase(word.text, upper); }

bool IsModifier(const Word& word) {
  return Is(word, "PUBLIC") || Is(word, "PRIVATE") || Is(word, "FRIEND") || Is(word, "GLOBAL") || Is(word, "STATIC");
}

// NameOf: the name a word holds: cut at its first "(" or ":" (and "=" for a
// member with its value).
Word NameOf(Word word) {
  const std::size_t cut = word.text.find_first_of("(:=");
  if (cut != std::string_view::npos) word.text = word.text.substr(0, cut);
  return word;
}

// Heading: what a statement declares or opens.
struct Heading {
  BlockKind kind = BlockKind::Statement;
  std::string detail;
  std::optional<Word> name;
  bool wantsName = false;  // a declaration whose name is still to come (on the next line)
};

Heading HeadingOf(std::string_view statement, std::string_view line) {
  const std::vector<Word> words = Words(statement, line);
  Heading heading;
  if (words.empty()) return heading;
  std::size_t k = 0;
  while (k < words.size() && IsModifier(words[k])) ++k;
  const auto nameAt = [&](std::size_t index) {
    if (index < words.size()) {
      const Word name = NameOf(words[index]);
      if (!name.text.empty()) heading.name = name;
    } else {
      heading.wantsName = true;
    }
  };
  if (k == words.size()) {
    heading.detail = std::string(words.front().text);
    return heading;
  }
  const Word& word = words[k];
  if (Is(word, "SUB") || Is(word, "FUNCTION")) {
    heading.kind = BlockKind::Procedure;
    heading.detail = Is(word, "SUB") ? "Sub" : "Function";
    nameAt(k + 1);
  } else if (Is(word, "PROPERTY") && k + 1 < words.size() &&
             (Is(words[k + 1], "GET") || Is(words[k + 1], "LET") || Is(words[k + 1], "SET"))) {
    heading.kind = BlockKind::Procedure;
    heading.detail = Is(words[k + 1], "GET") ? "Property Get" : Is(words[k + 1], "LET") ? "Property Let" : "Property Set";
    nameAt(k + 2);
  } else if (Is(word, "DECLARE") && k + 1 < words.size() && (Is(words[k + 1], "SUB") || Is(words[k + 1], "FUNCTION"))) {
    heading.kind = BlockKind::Declare;
    heading.detail = Is(words[k + 1], "SUB") ? "Declare Sub" : "Declare Function";
    nameAt(k + 2);
  } else if (Is(word, "TYPE") && k + 1 < words.size()) {
    heading.kind = BlockKind::Type;
    heading.detail = "Type";
    nameAt(k + 1);
  } else if (Is(word, "ENUM") && k + 1 < words.size()) {
    heading.kind = BlockKind::Enum;
    heading.detail = "Enum";
    nameAt(k + 1);
  } else if (k == 0 && Is(word, "DEF") && words.size() > 1) {
    heading.kind = BlockKind::Procedure;
    heading.detail = "Def";
    nameAt(1);
  } else if (k == 0 && Is(word, "BEGIN") && words.size() > 1) {
    heading.kind = BlockKind::Form;
    heading.detail = std::string(words[1].text);
    nameAt(2);
    heading.wantsName = false;
  } else {
    heading.detail = std::string(words.front().text);
  }
  return heading;
}

void Name(Block& block, const Word& name, std::size_t line) {
  block.name = std::string(name.text);
  block.nameLine = line;
  block.nameFrom = name.at;
  block.nameTo = name.at + name.text.size();
}

}  // namespace

std::vector<Block> Outline(std::string_view text, const LineIndex& lines, const FormatStyle& style) {
  std::vector<Block> blocks;
  std::vector<int> open;  // the blocks open, one per level
  EngineState engine;
  CodeLine split;
  NestingLevel level = 0;
  int awaitingName = -1;  // a declaration whose name the next line holds
  int continued = -1;     // a declaration on one statement, which goes on on the next line
  const auto innermost = [&]() { return open.empty() ? -1 : open.back(); };
  const std::size_t count = lines.LineCount();
  for (std::size_t number = 0; number < count; ++number) {
    std::string_view line = lines.Line(text, number);
    if (number == 0) {
      if (const auto marked = MarkedFirstLine(line)) line = *marked;
    }
    SplitCodeLine(line, split);
    const LinePlacement place = PlaceLine(split, level, style, engine);
    const NestingLevel after = place.levelAfter < 0 ? 0 : place.levelAfter;

    if (continued >= 0) {
      blocks[static_cast<std::size_t>(continued)].end = number;
      if (!split.code.ends_with(" _")) continued = -1;
    }
    if (awaitingName >= 0 && !split.code.empty()) {
      const std::vector<Word> words = Words(split.code, line);
      if (!words.empty()) {
        const Word name = NameOf(words.front());
        if (!name.text.empty()) Name(blocks[static_cast<std::size_t>(awaitingName)], name, number);
      }
      awaitingName = -1;
    }
    const std::vector<Word> firstWords = Words(split.first, line);
    const bool starts = !place.continues && !firstWords.empty();
    Heading heading;
    if (starts && split.keyword.front() != '#') heading = HeadingOf(split.first, line);
    else if (starts) heading.detail = std::string(firstWords.front().text);

    // A member of the Type or Enum around the line.
    const int around = innermost();
    if (starts && after == level && place.depth == level && around >= 0 && split.keyword.front() != '#' &&
        (blocks[static_cast<std::size_t>(around)].kind == BlockKind::Type ||
         blocks[static_cast<std::size_t>(around)].kind == BlockKind::Enum)) {
      Block member;
      member.kind = BlockKind::Member;
      member.start = member.end = number;
      member.closed = true;
      member.parent = around;
      Name(member, NameOf(firstWords.front()), number);
      if (!member.name.empty()) blocks.push_back(std::move(member));
      level = after;
      continue;
    }

    // An #End If closes its #If, whatever the branches left open after it.
    if (starts && split.keyword == "#END") {
      for (auto k = open.size(); k-- > 0;) {
        Block& block = blocks[static_cast<std::size_t>(open[k])];
        if (block.detail.size() > 1 && block.detail[0] == '#') {
          block.end = number;
          block.closed = true;
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
          break;
        }
      }
    }
    while (open.size() > static_cast<std::size_t>(after)) {
      Block& block = blocks[static_cast<std::size_t>(open.back())];
      block.end = number;
      block.closed = true;
      open.pop_back();
    }
    bool first = true;
    while (open.size() < static_cast<std::size_t>(after)) {
      Block block;
      if (first) {
        block.kind = heading.kind == BlockKind::Declare ? BlockKind::Statement : heading.kind;
        block.detail = heading.detail;
        if (heading.name) Name(block, *heading.name, number);
        if (heading.wantsName) awaitingName = static_cast<int>(blocks.size());
      }
      first = false;
      block.start = block.end = number;
      block.parent = innermost();
      open.push_back(static_cast<int>(blocks.size()));
      blocks.push_back(std::move(block));
    }
    if (first && starts && heading.kind != BlockKind::Statement) {
      // A declaration on one line: a Declare, or a procedure opened and
      // closed on its own line.
      Block block;
      block.kind = heading.kind;
      block.detail = heading.detail;
      if (heading.name) Name(block, *heading.name, number);
      if (heading.wantsName) awaitingName = static_cast<int>(blocks.size());
      block.start = block.end = number;
      block.closed = true;
      block.parent = innermost();
      if (split.code.ends_with(" _")) continued = static_cast<int>(blocks.size());
      blocks.push_back(std::move(block));
    }
    level = after;
  }
  // Blocks left open run to the last line.
  for (const int index : open) blocks[static_cast<std::size_t>(index)].end = count == 0 ? 0 : count - 1;
  return blocks;
}

std::vector<CommentRun> CommentRuns(std::string_view text, const LineIndex& lines, std::size_t least) {
  std::vector<CommentRun> runs;
  CodeLine split;
  std::size_t first = 0;
  std::size_t length = 0;
  const auto finish = [&] {
    if (length >= least && length > 0) runs.push_back({first, first + length - 1});
    length = 0;
  };
  for (std::size_t number = 0; number < lines.LineCount(); ++number) {
    SplitCodeLine(lines.Line(text, number), split);
    if (split.code.empty() && !split.comment.empty()) {
      if (length == 0) first = number;
      ++length;
    } else {
      finish();
    }
  }
  finish();
  return runs;
}

}  // namespace lw::lsp
