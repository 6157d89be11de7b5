#include "format/split_code_line.h"

#include "common/byte_search.h"
#include "common/text.h"

namespace lw {
namespace {

// IsRemMarker: an upper-case REM word starting at i. A tab or an apostrophe
// after it ends the word as a blank does: formatting turns what follows REM
// there into a line end or blanks, so any other rule would make the second
// formatting of a line differ from the first.
bool IsRemMarker(std::string_view line, std::size_t i) {
  if (line.compare(i, 3, "REM") != 0) return false;
  if (i > 0) {
    const char before = line[i - 1];
    if (before != ' ' && before != '\t' && before != ':') return false;
  }
  if (i + 3 == line.size()) return true;
  const char after = line[i + 3];
  return after == ' ' || after == '\t' || after == '\'';
}

// AssignUpper copies text upper-cased into out, reusing out's storage.
void AssignUpper(std::string_view text, std::string& out) {
  out.assign(text);
  for (char& c : out) c = AsciiUpper(c);
}

std::string_view FirstWord(std::string_view text) {
  const auto space = text.find(' ');
  return space == std::string_view::npos ? text : text.substr(0, space);
}

// CommentStartFrom: CommentStart for a line whose first from bytes are blanks.
std::size_t CommentStartFrom(std::string_view line, std::size_t from) {
  // Scanning forward with the quote state counted from the start of the line:
  // the first marker outside a string literal starts the comment, whatever
  // quotes the comment itself holds.
  bool inString = false;
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  for (const char* p = begin + from; (p = FindAnyOf<'"', '\'', 'R'>(p, end)) != end; ++p) {
    const auto i = static_cast<std::size_t>(p - begin);
    if (*p == '"') {
      inString = !inString;
    } else if (!inString && (*p == '\'' || IsRemMarker(line, i))) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view StripTrailingBlanks(std::string_view text) {
  std::size_t last = text.size();
  while (last > 0 && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
  return text.substr(0, last);
}

}  // namespace

std::size_t CommentStart(std::string_view line) { return CommentStartFrom(line, 0); }

void SplitCodeLine(std::string_view line, CodeLine& out) {
  const auto start = static_cast<std::size_t>(SkipBlanks(line.data(), line.data() + line.size()) - line.data());
  const std::size_t marker = CommentStartFrom(line, start);
  if (marker == std::string_view::npos) {
    out.code = StripTrailingBlanks(line.substr(start));
    out.comment = {};
  } else {
    out.code = StripTrailingBlanks(line.substr(start, marker - start));
    out.comment = StripTrailingBlanks(line.substr(marker));
  }

  const std::string_view word = FirstWord(out.code);
  if (!word.empty() && IsDigit(word.front())) {
    // A line number or numeric label: the keyword is the statement's first
    // word after it, or the label itself when only one word follows it.
    const auto space = out.code.find(' ');
    if (space != std::string_view::npos) {
      const std::string_view rest = StripLeading(out.code.substr(space + 1), " ");
      if (rest.find(' ') != std::string_view::npos) {
        AssignUpper(FirstWord(rest), out.keyword);
        return;
      }
    }
  }
  AssignUpper(word, out.keyword);
}

}  // namespace lw
