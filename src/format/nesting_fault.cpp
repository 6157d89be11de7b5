#include "format/nesting_fault.h"

#include <array>
#include <iterator>
#include <utility>

#include "common/text.h"
#include "format/keywords.h"

namespace lw {
namespace {

struct BlockNames {
  std::string_view opener;
  std::string_view closer;
};

// In the order of BlockKind.
constexpr std::array<BlockNames, 16> Names = {{
    {"", ""},
    {"If", "End If"},
    {"For", "Next"},
    {"Do", "Loop"},
    {"While", "Wend"},
    {"Select Case", "End Select"},
    {"With", "End With"},
    {"Sub", "End Sub"},
    {"Function", "End Function"},
    {"Property", "End Property"},
    {"Type", "End Type"},
    {"Enum", "End Enum"},
    {"Begin", "End"},
    {"BeginProperty", "EndProperty"},
    {"Def", "End Def"},
    {"#If", "#End If"},
}};

// Word: the word of text at pos (words split at blanks and tabs), moving pos past it.
std::string_view Word(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') ++pos;
  return text.substr(start, pos - start);
}

struct WordKind {
  std::string_view word;
  BlockKind kind;
};

// The words after END, and the block words a declaration may name.
constexpr std::array<WordKind, 11> EndWords = {{
    {"IF", BlockKind::If},
    {"SELECT", BlockKind::Select},
    {"WITH", BlockKind::With},
    {"SUB", BlockKind::Sub},
    {"FUNCTION", BlockKind::Function},
    {"PROPERTY", BlockKind::Property},
    {"TYPE", BlockKind::Type},
    {"ENUM", BlockKind::Enum},
    {"DEF", BlockKind::Def},
    {"FOR", BlockKind::For},
    {"WHILE", BlockKind::While},
}};

// KindOfWord: the kind a block word names (any letter case); Unknown for
// none. With declared, only what a declaration may open.
BlockKind KindOfWord(std::string_view word, bool declared = false) {
  for (const WordKind& entry : EndWords) {
    if (!EqualsIgnoreCase(word, entry.word)) continue;
    if (declared && entry.kind != BlockKind::Sub && entry.kind != BlockKind::Function &&
        entry.kind != BlockKind::Property && entry.kind != BlockKind::Type && entry.kind != BlockKind::Enum) {
      return BlockKind::Unknown;
    }
    return entry.kind;
  }
  return BlockKind::Unknown;
}

// Opened: the block a statement opens, whose keyword (upper case) has entry
// in the keyword table; Unknown for none.
BlockKind Opened(std::string_view statement, std::string_view keyword, const Keyword& entry) {
  switch (entry.rule) {
    case KeywordRule::If:
      // Only an If that ends in Then, or goes on over the next line, opens.
      if (!EndsWithIgnoreCase(statement, "THEN") && !statement.ends_with(" _")) return BlockKind::Unknown;
      return entry.directive ? BlockKind::DirectiveIf : BlockKind::If;
    case KeywordRule::Select:
      return BlockKind::Select;
    case KeywordRule::Begin:
      return BlockKind::Begin;
    case KeywordRule::Def:
      return statement.find('=') == std::string_view::npos ? BlockKind::Def : BlockKind::Unknown;
    case KeywordRule::Declarer: {
      std::size_t pos = keyword.size();
      std::string_view next = Word(statement, pos);
      if (EqualsIgnoreCase(next, "STATIC")) next = Word(statement, pos);
      return KindOfWord(next, true);
    }
    case KeywordRule::Opens:
    case KeywordRule::Members:
      if (keyword == "FOR") return BlockKind::For;
      if (keyword == "DO") return BlockKind::Do;
      if (keyword == "WHILE") return BlockKind::While;
      if (keyword == "WITH") return BlockKind::With;
      if (keyword == "BEGINPROPERTY") return BlockKind::BeginProperty;
      return KindOfWord(keyword, true);
    default:
      return BlockKind::Unknown;
  }
}

// Closed: the block a statement closes (its keyword upper case, with entry
// in the keyword table), or Unknown; count: how many (Next with names closes
// one For a name), 0 for a statement that closes nothing. A lone End closes
// a form's Begin only.
BlockKind Closed(std::string_view statement, std::string_view keyword, const Keyword& entry, int& count) {
  count = 1;
  std::size_t pos = keyword.size();
  if (entry.rule == KeywordRule::End) {
    if (entry.directive) return BlockKind::DirectiveIf;
    const std::string_view next = Word(statement, pos);
    return next.empty() ? BlockKind::Begin : KindOfWord(next);
  }
  if (entry.rule != KeywordRule::Closes) {
    count = 0;
    return BlockKind::Unknown;
  }
  if (keyword == "NEXT") {
    for (char c : statement.substr(pos)) count += c == ',' ? 1 : 0;
    return BlockKind::For;
  }
  if (keyword == "LOOP") return BlockKind::Do;
  if (keyword == "WEND") return BlockKind::While;
  return BlockKind::BeginProperty;  // EndProperty
}

std::string Quoted(std::string_view name) {
  std::string text(1, '`');
  text += name;
  text += '`';
  return text;
}

std::string OnLine(std::size_t line) { return " on line " + std::to_string(line); }

}  // namespace

std::string_view OpenerName(BlockKind kind) { return Names[static_cast<std::size_t>(kind)].opener; }
std::string_view CloserName(BlockKind kind) { return Names[static_cast<std::size_t>(kind)].closer; }

void BlockTracker::Statement(std::size_t number, std::string_view statement, std::string_view keyword, bool first) {
  const Keyword* entry = FindKeyword(keyword);
  if (entry == nullptr) return;
  const BlockKind opened = Opened(statement, keyword, *entry);
  if (opened != BlockKind::Unknown) {
    if (first && opened == BlockKind::DirectiveIf && m_branches.size() < MaxBranchDepth) {
      m_branches.push_back(Branch{m_open, number});
    }
    m_open.push_back(Open{opened, number});
    return;
  }
  int count = 0;
  const BlockKind closed = Closed(statement, keyword, *entry, count);
  if (count == 0) return;
  // A lone End is the program's End statement unless a Begin is open; an
  // #End If closes no level of its own when directives stand in column 1.
  if (closed == BlockKind::DirectiveIf && first && !m_branches.empty()) m_branches.pop_back();
  if (closed == BlockKind::DirectiveIf && !m_open.empty() && m_open.back().kind != closed) {
    // The blocks a branch left open stay open without the #If's own level.
    for (auto open = m_open.rbegin(); open != m_open.rend(); ++open) {
      if (open->kind == closed) {
        m_open.erase(std::next(open).base());
        break;
      }
    }
    return;
  }
  if (closed == BlockKind::Begin && !m_open.empty() && m_open.back().kind != closed) return;
  for (int i = 0; i < count; ++i) {
    if (m_open.empty()) {
      if (m_strayLine != number) {
        m_strayLine = number;
        m_strayKind = closed;
      }
      return;
    }
    const Open open = m_open.back();
    m_open.pop_back();
    if (m_mismatch.empty() && open.kind != closed && open.kind != BlockKind::Unknown) {
      m_mismatch = Quoted(CloserName(closed)) + OnLine(number) + " closed " + Quoted(OpenerName(open.kind)) +
                   OnLine(open.line);
    }
  }
}

bool BlockTracker::Follow(std::size_t number, const CodeLine& line, bool continued, NestingLevel before,
                          NestingLevel after, NestingFault& fault) {
  // Most lines hold one statement that neither opens nor closes a level.
  const bool directive = !line.keyword.empty() && line.keyword.front() == '#';
  if (after == before && line.rest.empty() && !directive) return false;

  if (!continued && (line.keyword == "#ELSE" || line.keyword == "#ELSEIF") && !m_branches.empty()) {
    // An alternative starts again from where its #If started.
    const Branch& branch = m_branches.back();
    m_open = branch.before;
    if (after > static_cast<NestingLevel>(m_open.size())) m_open.push_back(Open{BlockKind::DirectiveIf, branch.line});
  } else {
    std::string_view rest = line.rest;
    if (continued) {
      // The first word of a continued statement opens and closes nothing.
      rest = line.code;
      NextStatement(rest);
    } else if (!line.keyword.empty()) {
      Statement(number, line.first, line.keyword, true);
    }
    KeywordBuffer buffer;
    for (std::string_view statement = NextStatement(rest); !statement.empty(); statement = NextStatement(rest)) {
      // A directive counts first on its line only.
      if (statement.front() != '#') Statement(number, statement, KeywordOf(statement, buffer), false);
    }
  }

  if (after < 0) {
    std::string message;
    if (m_strayLine == number && m_strayKind != BlockKind::Unknown) {
      message = Quoted(CloserName(m_strayKind)) + OnLine(number) + " has no " + Quoted(OpenerName(m_strayKind));
    } else {
      message = "line " + std::to_string(number) + " closes more blocks than are open";
    }
    fault = NestingFault{number, 0, WithMismatch(std::move(message))};
    m_mismatch.clear();
    m_open.clear();
    m_branches.clear();
    m_strayLine = 0;
    return true;
  }
  // The engine's level decides: the record follows it.
  const auto level = static_cast<std::size_t>(after);
  if (m_open.size() > level) m_open.resize(level);
  while (m_open.size() < level) m_open.push_back(Open{BlockKind::Unknown, number});
  return false;
}

NestingFault BlockTracker::Unclosed(std::size_t number, NestingLevel level) const {
  NestingFault fault{number, 0, {}};
  if (level <= 0 || m_open.empty()) {
    fault.message = "the file ends with blocks open";
    return fault;
  }
  const Open& open = m_open.back();
  fault.openedAt = open.line;
  if (open.kind == BlockKind::Unknown) {
    fault.message = "the block opened" + OnLine(open.line) + " is not closed";
  } else {
    fault.message = Quoted(OpenerName(open.kind)) + OnLine(open.line) + " has no " + Quoted(CloserName(open.kind));
  }
  if (level > 1) {
    fault.message += ", and " + std::to_string(level - 1) + (level == 2 ? " more block is" : " more blocks are") +
                     " open at the end of the file";
  }
  fault.message = WithMismatch(std::move(fault.message));
  return fault;
}

std::string BlockTracker::WithMismatch(std::string message) const {
  if (!m_mismatch.empty()) message += "; " + m_mismatch;
  return message;
}

}  // namespace lw
