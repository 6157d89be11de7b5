/*
 * Reads a PDF through a small window of its bytes and builds the bytes of an incremental update
 * that adds links, an outline and document information at its end. PdfUpdate::Read follows the
 * cross-reference sections from the newest to the oldest, then walks the page tree; Bytes and
 * CreationDatePatch rely on what it stored in File. Source hands bytes to Lexer, Lexer tokens to
 * Parser, and Parser makes Value trees that can be changed and written back. Writer collects the
 * new and rewritten objects with their offsets and ends them with a table and trailer that point
 * back to the old ones. Malformed input leaves the deep code as a thrown Bad, which the public
 * methods turn into an Error or an empty result.
 */
#include "components/pdf_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string_view>

#include "common/text.h"

namespace lw {
namespace {

// A miss costs one refill that starts at the byte asked for, so reading forwards is cheap and
// jumping back before the window reads again.
constexpr std::size_t Window = 4096;          // bytes read at a time: objects are read here and there
// Parsing recurses once per level, so this limit also bounds the stack that a hostile nesting such
// as "[[[[" can use. Frame uses it as well, to end a chain of /Parent references that loops.
constexpr int MaxDepth = 64;                  // nesting of arrays and dictionaries, and of the page tree
constexpr int MaxSections = 64;               // cross-reference sections followed through /Prev
constexpr std::size_t MaxTokenBytes = 1 << 20;
constexpr std::size_t MaxValues = 1 << 20;    // values of one object (a page tree node's kids aside)
constexpr std::size_t TailBytes = 1024;       // where startxref is looked for
// A twip is 0.05 point, so four decimals write any whole number of twips exactly and leave two
// more for an uneven MediaBox corner.
constexpr int PointDecimals = 4;
constexpr double TwipsPerPoint = 20;
// All bits set cannot be mistaken for an object in use: it would need generation 65535 and an
// offset close to 2^48.
constexpr std::uint64_t FreeEntry = ~std::uint64_t{0};

const char* const StructureStep = "cannot add the outline and links";

// Bad: the file is no PDF that can be read (reason), or could not be read
// at all (err).
struct Bad {
  // Holds text for the user when err is 0; with err set, Unreadable ignores it and reports the
  // system error instead.
  std::string reason;
  int err = 0;
};

// Being noreturn lets callers end a switch case or a function that returns a value with it,
// without a dummy return.
[[noreturn]] void Refuse(std::string reason) { throw Bad{std::move(reason), 0}; }

// Source: the file through a small window.
class Source {
 public:
  // Keeps the descriptor without owning it, so fd must stay open as long as anything is read here.
  // The size is taken once and is the limit for each later read.
  Source(int fd, std::uint64_t size) : m_fd(fd), m_size(size) {}
  std::uint64_t size() const { return m_size; }

  // At: the byte at pos, or -1 past the end.
  int At(std::uint64_t pos) {
    // Answering -1 lets the lexer look one byte ahead without checking for the end first.
    if (pos >= m_size) return -1;
    if (pos < m_start || pos >= m_start + m_buffer.size()) Fill(pos);
    // The cast keeps a byte of 0xFF at 255; as a signed char it would become -1 and look like the
    // end of the file.
    return static_cast<unsigned char>(m_buffer[pos - m_start]);
  }

 private:
  // Needs pos below m_size, or the subtraction would wrap round; At checks that first.
  void Fill(std::uint64_t pos) {
    m_buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(Window, m_size - pos)));
    std::size_t done = 0;
    while (done < m_buffer.size()) {
      // pread leaves the descriptor's own position alone, so the caller's use of it is not
      // disturbed. It may return fewer bytes than asked for, hence the loop.
      const ssize_t n = ::pread(m_fd, m_buffer.data() + done, m_buffer.size() - done, static_cast<off_t>(pos + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Bad{"", errno};
      // The window is cut to the size known at the start, so reading nothing here means the file
      // was shortened meanwhile.
      if (n == 0) Refuse("the file is shorter than it was");
      done += static_cast<std::size_t>(n);
    }
    m_start = pos;
  }

  int m_fd;
  std::uint64_t m_size;
  std::uint64_t m_start = 0;
  std::string m_buffer;
};

// The six white-space characters of PDF, the zero byte among them. The -1 of the file's end is not
// one, which is what stops SkipWhite there.
bool IsWhite(int c) { return c == 0 || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsDelimiter(int c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
         c == '%';
}

enum class Tok { End, Number, Name, String, ArrayOpen, ArrayClose, DictOpen, DictClose, Word };

// The text of a string keeps its brackets and escapes, and that of a name its slash, so it can be
// written back byte for byte. Bracket tokens and End leave it empty; at is the offset of the
// token's first byte.
struct Token {
  Tok kind = Tok::End;
  std::uint64_t at = 0;
  std::string text;  // as in the file
};

// Accepts an optional sign, digits and at most one point, with at least one digit: "-.5" and "4."
// are numbers, while "+", "." and "1e5" are words.
bool IsNumber(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      digits = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

class Lexer {
 public:
  explicit Lexer(Source& source, std::uint64_t pos = 0) : m_source(source), m_pos(pos) {}
  std::uint64_t Position() const { return m_pos; }
  void Seek(std::uint64_t pos) { m_pos = pos; }

  // Skips white space and comments, then reads one token and leaves the position just behind it.
  // At the end of the file it returns End however often it is called, so loops over tokens must
  // test for that kind.
  Token Next() {
    SkipWhite();
    Token token;
    token.at = m_pos;
    const int c = m_source.At(m_pos);
    if (c < 0) return token;
    switch (c) {
      case '(':
        token.kind = Tok::String;
        LiteralString(token.text);
        return token;
      case '<':
        // One more byte tells a dictionary from a hexadecimal string, as both start with "<".
        if (m_source.At(m_pos + 1) == '<') {
          token.kind = Tok::DictOpen;
          m_pos += 2;
          return token;
        }
        token.kind = Tok::String;
        HexString(token.text);
        return token;
      case '>':
        if (m_source.At(m_pos + 1) != '>') Refuse("a stray \">\" at offset " + std::to_string(m_pos));
        token.kind = Tok::DictClose;
        m_pos += 2;
        return token;
      case '[':
        token.kind = Tok::ArrayOpen;
        ++m_pos;
        return token;
      case ']':
        token.kind = Tok::ArrayClose;
        ++m_pos;
        return token;
      case '/':
        token.kind = Tok::Name;
        token.text = "/";
        ++m_pos;
        Regular(token.text);
        return token;
      default:
        break;
    }
    // Leaves ")", "{" and "}" to refuse here. Whatever gets past this is neither white space nor a
    // delimiter, so Regular takes at least one byte and the lexer moves on.
    if (IsDelimiter(c)) Refuse("an unexpected \"" + std::string(1, static_cast<char>(c)) + "\" at offset " + std::to_string(m_pos));
    Regular(token.text);
    token.kind = IsNumber(token.text) ? Tok::Number : Tok::Word;
    return token;
  }

 private:
  // A comment counts as white space up to the end of its line; the loop then goes round again for
  // the line break and any further comments.
  void SkipWhite() {
    while (true) {
      const int c = m_source.At(m_pos);
      if (IsWhite(c)) {
        ++m_pos;
      } else if (c == '%') {
        while (m_source.At(m_pos) >= 0 && m_source.At(m_pos) != '\n' && m_source.At(m_pos) != '\r') ++m_pos;
      } else {
        return;
      }
    }
  }

  void Take(std::string& text, int c) {
    // Without this limit a string that is never closed would be copied into memory up to the end
    // of the file.
    if (text.size() >= MaxTokenBytes) Refuse("a token of more than a megabyte at offset " + std::to_string(m_pos));
    text += static_cast<char>(c);
    ++m_pos;
  }

  void Regular(std::string& text) {
    for (int c = m_source.At(m_pos); c >= 0 && !IsWhite(c) && !IsDelimiter(c); c = m_source.At(m_pos)) Take(text, c);
  }

  // Starts on the opening bracket, which raises depth to 1, and ends when depth is back at 0. In
  // "(a(b)\))" depth goes 1, 2, 1, the escaped bracket is passed over, and the last one ends the
  // string.
  void LiteralString(std::string& text) {
    int depth = 0;
    while (true) {
      const int c = m_source.At(m_pos);
      if (c < 0) Refuse("a string that does not end");
      Take(text, c);
      if (c == '\\') {
        // The byte after a backslash is taken without a look at it, so that "\(" and "\)" do not
        // change the depth. Escapes are kept as written, not decoded.
        const int escaped = m_source.At(m_pos);
        if (escaped < 0) Refuse("a string that does not end");
        Take(text, escaped);
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return;
      }
    }
  }

  void HexString(std::string& text) {
    while (true) {
      const int c = m_source.At(m_pos);
      if (c < 0) Refuse("a string that does not end");
      Take(text, c);
      if (c == '>') return;
    }
  }

  Source& m_source;
  std::uint64_t m_pos;
};

// An object's number and generation. Rewritten objects keep both, so the references to them
// elsewhere in the file lead to the new version.
struct Ref {
  std::uint32_t object = 0;
  std::uint32_t generation = 0;
  bool operator==(const Ref&) const = default;
};

std::string RefText(Ref ref) { return std::to_string(ref.object) + " " + std::to_string(ref.generation) + " R"; }

struct Entry;

// One PDF value as a tree. Simple kinds use raw, a reference uses ref, an array items and a
// dictionary entries; the other fields stay empty. Entries keep the order of the file, so an
// object written back differs just where it was changed.
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Number, Name, String, Array, Dictionary, Reference };
  Kind kind = Kind::Null;
  // An absolute offset, which CreationDatePatch uses to overwrite a value in place; it stays 0 in
  // values built here.
  std::uint64_t at = 0;  // where it starts in the file
  std::string raw;       // a simple value as the file writes it
  Ref ref;
  std::vector<Value> items;
  // Entry holds a Value in turn, so it is only declared at this point; Get and Set are defined
  // below it, where it is complete.
  std::vector<Entry> entries;

  const Value* Get(std::string_view key) const;
  void Set(const std::string& key, Value value);
  bool IsNamed(std::string_view key, std::string_view name) const {
    const Value* value = Get(key);
    return value != nullptr && value->kind == Kind::Name && value->raw == name;
  }
};

struct Entry {
  std::string key;
  Value value;
};

// Returns the first entry with the key, or null. The pointer leads into entries, so a later Set on
// the same value can make it invalid.
const Value* Value::Get(std::string_view key) const {
  for (const Entry& entry : entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

// Replaces the value where the key already stands and otherwise adds the entry at the end, so the
// order of the other keys is kept.
void Value::Set(const std::string& key, Value value) {
  for (Entry& entry : entries) {
    if (entry.key == key) {
      entry.value = std::move(value);
      return;
    }
  }
  entries.push_back(Entry{key, std::move(value)});
}

Value Simple(Value::Kind kind, std::string raw) {
  Value value;
  value.kind = kind;
  value.raw = std::move(raw);
  return value;
}

Value ReferenceTo(Ref ref) {
  Value value;
  value.kind = Value::Kind::Reference;
  value.ref = ref;
  return value;
}

// Writes value behind what out already holds. Simple values go out as their raw text, so a number
// keeps the digits it had in the file and nothing is rounded.
void Serialize(const Value& value, std::string& out) {
  switch (value.kind) {
    case Value::Kind::Reference:
      out += RefText(value.ref);
      return;
    case Value::Kind::Array:
      out += '[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += ' ';
        Serialize(value.items[i], out);
      }
      out += ']';
      return;
    case Value::Kind::Dictionary:
      out += "<<";
      for (const Entry& entry : value.entries) {
        out += ' ';
        out += entry.key;
        out += ' ';
        Serialize(entry.value, out);
      }
      out += " >>";
      return;
    default:
      out += value.raw;
  }
}

// Takes the whole text or fails: "12.0" and an overflowing number give false. from_chars knows no
// plus sign, so that is removed first.
bool ToInteger(std::string_view text, std::int64_t& number) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc{} && end == text.data() + text.size();
}

// Meant for text that IsNumber accepted; where from_chars can make nothing of it, the result is 0.
double ToReal(const std::string& text) {
  double number = 0;
  std::string_view view = text;
  if (!view.empty() && view[0] == '+') view.remove_prefix(1);
  std::from_chars(view.data(), view.data() + view.size(), number);
  return number;
}

// Parser: values of the file, counted so that no input can make them without end.
class Parser {
 public:
  explicit Parser(Source& source) : m_lexer(source) {}
  Lexer& lexer() { return m_lexer; }

  // Parse reads one value at the lexer; kids, when set, gets the references
  // of a dictionary's /Kids array (a page tree node's), which then holds
  // nothing else and is not kept in the value.
  Value Parse(std::vector<Ref>* kids = nullptr) {
    // The count starts again for each object, so the limit holds for one object and not for the
    // whole file.
    m_values = 0;
    return ParseValue(m_lexer.Next(), 0, kids);
  }

  // For numbers that cannot be negative, such as offsets, counts and object numbers. End is
  // refused as well, which ends the table loops of ReadSection on a file that is cut short.
  std::int64_t Integer(const Token& token, const char* what) {
    std::int64_t number = 0;
    if (token.kind != Tok::Number || !ToInteger(token.text, number) || number < 0) {
      Refuse(std::string("no ") + what + " at offset " + std::to_string(token.at));
    }
    return number;
  }

 private:
  // Takes the first token of the value already read, because the callers must look at it to see
  // whether an array or dictionary ends there.
  Value ParseValue(Token token, int depth, std::vector<Ref>* kids) {
    if (depth > MaxDepth) Refuse("values nested too deep at offset " + std::to_string(token.at));
    if (++m_values > MaxValues) Refuse("an object of too many values at offset " + std::to_string(token.at));
    Value value;
    value.at = token.at;
    switch (token.kind) {
      case Tok::Number: {
        // "12 0 R" and "12 0 595" start alike, so up to two more tokens are read ahead. If they do
        // not make a reference, the lexer goes back to this position: in [0 0 595 842] the first 0
        // is tried with 0 and 595, then taken alone.
        const std::uint64_t after = m_lexer.Position();
        std::int64_t object = 0;
        std::int64_t generation = 0;
        if (ToInteger(token.text, object) && object >= 0 && object <= UINT32_MAX) {
          const Token second = m_lexer.Next();
          if (second.kind == Tok::Number && ToInteger(second.text, generation) && generation >= 0 &&
              generation <= 65535) {
            const Token third = m_lexer.Next();
            if (third.kind == Tok::Word && third.text == "R") {
              value.kind = Value::Kind::Reference;
              value.ref = Ref{static_cast<std::uint32_t>(object), static_cast<std::uint32_t>(generation)};
              return value;
            }
          }
        }
        m_lexer.Seek(after);
        value.kind = Value::Kind::Number;
        value.raw = std::move(token.text);
        return value;
      }
      case Tok::Name:
        value.kind = Value::Kind::Name;
        value.raw = std::move(token.text);
        return value;
      case Tok::String:
        value.kind = Value::Kind::String;
        value.raw = std::move(token.text);
        return value;
      case Tok::Word:
        if (token.text == "true" || token.text == "false") {
          value.kind = Value::Kind::Bool;
          value.raw = std::move(token.text);
          return value;
        }
        if (token.text == "null") {
          // The kind is Null already; the text is set so that Serialize writes the word and not an
          // empty gap.
          value.raw = "null";
          return value;
        }
        Refuse("an unexpected \"" + token.text.substr(0, 40) + "\" at offset " + std::to_string(token.at));
      case Tok::ArrayOpen:
        value.kind = Value::Kind::Array;
        for (Token next = m_lexer.Next(); next.kind != Tok::ArrayClose; next = m_lexer.Next()) {
          if (next.kind == Tok::End) Refuse("an array that does not end");
          // Nested values get no kids list, so a /Kids key deeper inside an object is parsed like
          // any other.
          value.items.push_back(ParseValue(std::move(next), depth + 1, nullptr));
        }
        return value;
      case Tok::DictOpen:
        value.kind = Value::Kind::Dictionary;
        for (Token key = m_lexer.Next(); key.kind != Tok::DictClose; key = m_lexer.Next()) {
          if (key.kind != Tok::Name) Refuse("a dictionary key that is no name at offset " + std::to_string(key.at));
          if (kids != nullptr && key.text == "/Kids") {
            // A flat page tree can have more kids than MaxValues allows. They are stored as plain
            // references, without a Value for each, and are not counted.
            ReadKids(*kids);
            continue;
          }
          Value item = ParseValue(m_lexer.Next(), depth + 1, nullptr);
          // Entries are not compared with earlier ones: of a key that is given twice both are
          // kept, and Get finds the first.
          value.entries.push_back(Entry{std::move(key.text), std::move(item)});
        }
        return value;
      default:
        Refuse("a value is missing at offset " + std::to_string(token.at));
    }
  }

  // Adds to kids in file order, which becomes the page order. Each kid must be a full "n g R";
  // anything else is refused, since skipping one would shift the numbers of the pages after it.
  void ReadKids(std::vector<Ref>& kids) {
    const Token open = m_lexer.Next();
    if (open.kind != Tok::ArrayOpen) Refuse("a page tree node's /Kids is no array at offset " + std::to_string(open.at));
    for (Token next = m_lexer.Next(); next.kind != Tok::ArrayClose; next = m_lexer.Next()) {
      const std::int64_t object = Integer(next, "page reference");
      const std::int64_t generation = Integer(m_lexer.Next(), "page reference");
      const Token r = m_lexer.Next();
      if (r.kind != Tok::Word || r.text != "R" || object > UINT32_MAX || generation > 65535) {
        Refuse("a page tree node's kid is no reference at offset " + std::to_string(next.at));
      }
      kids.push_back(Ref{static_cast<std::uint32_t>(object), static_cast<std::uint32_t>(generation)});
    }
  }

  Lexer m_lexer;
  std::size_t m_values = 0;
};

// TextString: UTF-8 text as a PDF text string: printable ASCII as it is,
// anything else in UTF-16BE with its mark.
std::string TextString(std::string_view utf8) {
  // A byte of a multi-byte UTF-8 character fails this test whether char is signed or not. Empty
  // text passes it and becomes "()".
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
    std::string literal = "(";
    for (char c : utf8) {
      // Brackets and backslashes have a meaning inside a literal string, so each gets a backslash:
      // "a(b" becomes "(a\(b)".
      if (c == '(' || c == ')' || c == '\\') literal += '\\';
      literal += c;
    }
    return literal + ")";
  }
  static const char* const digits = "0123456789ABCDEF";
  std::string out = "<FEFF";
  const auto unit = [&](unsigned value) {
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
  };
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    // The loop has no step of its own and relies on DecodeUtf8 to move i forwards. Bytes that are
    // no valid UTF-8 become the replacement character, so a damaged title does not fail the
    // update.
    if (!DecodeUtf8(utf8, i, code)) code = 0xFFFD;
    if (code >= 0x10000) {
      // Codes above 0xFFFF take two units, a surrogate pair. For U+1F600, v is 0xF600; its upper
      // bits give D83D and its lower ten bits DE00.
      const unsigned v = static_cast<unsigned>(code - 0x10000);
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<unsigned>(code));
    }
  }
  return out + ">";
}

std::string Points(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", PointDecimals, value);
  std::string out = text;
  // Zeros are removed only behind a decimal point, so that 100 cannot shrink to 1: "595.2760"
  // becomes "595.276" and "842.0000" becomes "842".
  if (out.find('.') != std::string::npos) {
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
  }
  // A tiny negative value rounds to "-0.0000" and arrives here as "-0".
  if (out == "-0") out = "0";
  return out;
}

// PageFrame: the top-left corner of a page's MediaBox, in points.
struct PageFrame {
  double left = 0;
  double top = 0;
};

// Checks a bookmark before its children, in the order of the outline, and returns the start of the
// message for the first bad page, or nothing.
std::optional<std::string> FirstPageOutOfRange(const std::vector<PdfBookmark>& bookmarks, int count) {
  for (const PdfBookmark& bookmark : bookmarks) {
    if (bookmark.page < 0 || bookmark.page >= count) {
      return "bookmark \"" + bookmark.title + "\" names page " + std::to_string(bookmark.page);
    }
    if (auto inner = FirstPageOutOfRange(bookmark.children, count)) return inner;
  }
  return std::nullopt;
}

// Writer: the objects of an update, where they will be in the file.
class Writer {
 public:
  // base is the size of the file the update is appended to. Offsets are counted from there, so the
  // bytes are right only when written exactly at that position.
  explicit Writer(std::uint64_t base) : m_base(base) {}
  std::string& out() { return m_out; }

  // Notes the offset before adding the text, so it points at the object's number. Objects may come
  // in any order, as Finish sorts them.
  void Object(Ref ref, const std::string& body) {
    m_offsets.emplace_back(ref, m_base + m_out.size());
    m_out += std::to_string(ref.object) + " " + std::to_string(ref.generation) + " obj\n" + body + "\nendobj\n";
  }
  bool empty() const { return m_offsets.empty(); }

  // Finish adds the cross-reference section and the trailer.
  void Finish(const std::string& trailer) {
    // The table lists runs of consecutive numbers, each under a line with its first number and its
    // length. Objects 3, 20, 21 and 22 give the subsections "3 1" and "20 3".
    std::sort(m_offsets.begin(), m_offsets.end(),
              [](const auto& a, const auto& b) { return a.first.object < b.first.object; });
    const std::uint64_t xref = m_base + m_out.size();
    m_out += "xref\n";
    for (std::size_t i = 0; i < m_offsets.size();) {
      std::size_t end = i + 1;
      while (end < m_offsets.size() && m_offsets[end].first.object == m_offsets[end - 1].first.object + 1) ++end;
      m_out += std::to_string(m_offsets[i].first.object) + " " + std::to_string(end - i) + "\n";
      for (; i < end; ++i) {
        char line[32];
        // An entry must be exactly 20 bytes: ten digits, a space, five digits, a space, the
        // letter, a space and the line feed. Readers find entries by multiplying, so another
        // length would break the table.
        std::snprintf(line, sizeof line, "%010llu %05u n \n", static_cast<unsigned long long>(m_offsets[i].second),
                      m_offsets[i].first.generation);
        m_out += line;
      }
    }
    m_out += "trailer\n" + trailer + "\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  }

 private:
  std::uint64_t m_base;
  std::string m_out;
  std::vector<std::pair<Ref, std::uint64_t>> m_offsets;
};

}  // namespace

// Gives "D:" and the fields of t from year to second, 16 characters for a four-digit year. t is
// written as it stands, with no offset from UTC.
std::string PdfDate(const std::tm& t) {
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &t);
  return text;
}

// Must pass before anything is built, because Frame and Destination index pages without a check.
// The outline is checked first, and the links only if it is in order.
std::optional<Error> PdfPagesError(const PdfStructure& structure, int count, const std::string& shown) {
  std::optional<std::string> wrong = FirstPageOutOfRange(structure.outline, count);
  for (std::size_t i = 0; !wrong && i < structure.links.size(); ++i) {
    for (int page : {structure.links[i].page, structure.links[i].targetPage}) {
      // Pages count from 0, so page 3 of a three-page file is already out of range: "a link names
      // page 3, but the file has 3 pages, 0 to 2".
      if (page < 0 || page >= count) {
        wrong = "a link names page " + std::to_string(page);
        break;
      }
    }
  }
  if (!wrong) return std::nullopt;
  const std::string pages = count == 0   ? "no pages"
                            : count == 1 ? "only page 0"
                                         : std::to_string(count) + " pages, 0 to " + std::to_string(count - 1);
  return Error{StructureStep, shown, *wrong + ", but the file has " + pages};
}

// File: what an update needs of the file: where its objects are, its
// trailer and its pages.
struct PdfUpdate::File {
  File(int fd, std::uint64_t bytes, std::string name) : source(fd, bytes), shown(std::move(name)) {}

  Source source;
  std::string shown;
  // entries[n]: (generation << 48) | (offset + 1) of object n; 0 when no
  // table names it, FreeEntry when the newest that does says it is free.
  std::vector<std::uint64_t> entries;
  // Where the newest section starts; the update's trailer names it as /Prev, which is how readers
  // find the old objects.
  std::uint64_t lastXref = 0;
  Ref root;
  std::optional<Ref> info;
  std::optional<Value> id;
  // Indexed by page number, in reading order; the callers' page numbers are used on it directly.
  std::vector<Ref> pages;

  void Read();
  std::optional<std::uint64_t> ReadSection(std::uint64_t offset, bool newest);
  void ReadPages();
  Value Object(Ref ref, std::vector<Ref>* kids = nullptr);
  // Follows one reference. If that leads to another reference, the result is still of that kind,
  // and the caller's test of the kind turns it down.
  Value Resolved(const Value& value) { return value.kind == Value::Kind::Reference ? Object(value.ref) : value; }
  PageFrame Frame(std::size_t page);
  // Destination: page opened at top twips below its top edge.
  std::string Destination(std::size_t page, int top);

  // The parts of an update; next numbers the new objects.
  void AddLinks(Writer& writer, const std::vector<PdfLink>& links, std::uint32_t& next);
  int AddBookmarks(Writer& writer, Ref parent, const std::vector<PdfBookmark>& bookmarks, std::uint32_t& next,
                   Ref& first, Ref& last);
  void AddOutline(Writer& writer, const std::vector<PdfBookmark>& outline, std::uint32_t& next);
  Ref AddInfo(Writer& writer, const PdfDocumentInfo& info, std::uint32_t& next);
};

void PdfUpdate::File::Read() {
  const std::uint64_t total = source.size();
  // Also makes sure that the file has a last byte, which Bytes looks at.
  if (total < 16) Refuse("too short");
  // The last "startxref" of the file, near its end.
  const std::uint64_t from = total > TailBytes ? total - TailBytes : 0;
  std::string tail;
  for (std::uint64_t i = from; i < total; ++i) tail += static_cast<char>(source.At(i));
  // The last mark counts, since each update appends one of its own and the newest stands nearest
  // the end.
  const std::size_t mark = tail.rfind("startxref");
  if (mark == std::string::npos) Refuse("can't find startxref");
  Parser parser(source);
  // mark is counted from the start of tail, so from is added; 9 is the length of "startxref".
  parser.lexer().Seek(from + mark + 9);
  lastXref = static_cast<std::uint64_t>(parser.Integer(parser.lexer().Next(), "cross-reference offset"));
  std::set<std::uint64_t> seen;
  std::optional<std::uint64_t> offset = lastXref;
  for (int section = 0; offset; ++section) {
    // An offset seen before means that /Prev leads back to a section already read. The limit also
    // ends a very long chain without a loop.
    if (section == MaxSections || !seen.insert(*offset).second) Refuse("the cross-reference sections loop");
    // Sections are read from the newest to the oldest, and ReadSection keeps the first entry it
    // meets for an object. Another order would bring back replaced objects.
    offset = ReadSection(*offset, section == 0);
  }
  if (root.object == 0) Refuse("the trailer names no catalog");
  ReadPages();
}

// Reads one table and its trailer into entries and returns the offset of the section before it, or
// nothing for the oldest. Just the newest trailer sets root, info and id.
std::optional<std::uint64_t> PdfUpdate::File::ReadSection(std::uint64_t offset, bool newest) {
  if (offset >= source.size()) Refuse("the cross-reference offset " + std::to_string(offset) + " is past the end");
  Parser parser(source);
  Lexer& lexer = parser.lexer();
  lexer.Seek(offset);
  const Token head = lexer.Next();
  if (head.kind != Tok::Word || head.text != "xref") {
    Refuse("no cross-reference table at offset " + std::to_string(offset));
  }
  for (Token token = lexer.Next(); !(token.kind == Tok::Word && token.text == "trailer"); token = lexer.Next()) {
    const std::uint64_t first = static_cast<std::uint64_t>(parser.Integer(token, "cross-reference subsection"));
    const std::uint64_t count = static_cast<std::uint64_t>(parser.Integer(lexer.Next(), "cross-reference subsection"));
    // Every object takes bytes of the file ("1 0 obj" and more): a table of
    // more objects than that is a lie, and would only cost memory.
    const std::uint64_t most = source.size() / 8;
    // first is tested by itself before the subtraction, which would wrap round otherwise. In a
    // file of 8000 bytes, most is 1000: a subsection from 900 may hold 100 objects, not 101.
    if (first > most || count > most - first) {
      Refuse("a cross-reference subsection of " + std::to_string(count) + " objects at offset " +
             std::to_string(token.at));
    }
    if (entries.size() < first + count) entries.resize(static_cast<std::size_t>(first + count), 0);
    for (std::uint64_t n = first; n < first + count; ++n) {
      const Token at = lexer.Next();
      const std::uint64_t where = static_cast<std::uint64_t>(parser.Integer(at, "cross-reference entry"));
      const std::uint64_t generation = static_cast<std::uint64_t>(parser.Integer(lexer.Next(), "cross-reference entry"));
      const Token type = lexer.Next();
      if (type.kind != Tok::Word || (type.text != "n" && type.text != "f") || generation > 65535) {
        Refuse("a cross-reference entry is wrong at offset " + std::to_string(at.at));
      }
      // A newer section's entry stands, a free one too.
      if (entries[n] != 0) continue;
      if (type.text == "f") {
        // Remembered as free and not left at 0, so that an older section cannot bring the deleted
        // object back. The number before an "f" is no offset and is not compared with the file's
        // size.
        entries[n] = FreeEntry;
        continue;
      }
      if (where >= source.size()) Refuse("object " + std::to_string(n) + " is past the end of the file");
      entries[n] = (generation << 48) | (where + 1);
    }
  }
  const Value trailer = parser.Parse();
  if (trailer.kind != Value::Kind::Dictionary) Refuse("the trailer is no dictionary");
  if (newest) {
    const Value* rootValue = trailer.Get("/Root");
    if (rootValue == nullptr || rootValue->kind != Value::Kind::Reference) Refuse("the trailer names no catalog");
    root = rootValue->ref;
    if (const Value* infoValue = trailer.Get("/Info"); infoValue != nullptr && infoValue->kind == Value::Kind::Reference) {
      info = infoValue->ref;
    }
    if (const Value* idValue = trailer.Get("/ID"); idValue != nullptr) id = *idValue;
    std::int64_t declared = 0;
    // Only its presence and sign are checked here; new object numbers are taken from the length of
    // entries instead.
    if (const Value* sizeValue = trailer.Get("/Size");
        sizeValue == nullptr || sizeValue->kind != Value::Kind::Number || !ToInteger(sizeValue->raw, declared) ||
        declared < 0) {
      Refuse("the trailer has no /Size");
    }
  }
  const Value* prev = trailer.Get("/Prev");
  if (prev == nullptr) return std::nullopt;
  std::int64_t previous = 0;
  if (prev->kind != Value::Kind::Number || !ToInteger(prev->raw, previous) || previous < 0) {
    Refuse("the trailer's /Prev is no offset");
  }
  return static_cast<std::uint64_t>(previous);
}

// Parses the object from the file as it was read: what a Writer has collected meanwhile is not
// seen here. The offset from the table is trusted only once "n g obj" is found there with the same
// numbers.
Value PdfUpdate::File::Object(Ref ref, std::vector<Ref>* kids) {
  const std::string name = "object " + std::to_string(ref.object);
  if (ref.object >= entries.size() || entries[ref.object] == 0 || entries[ref.object] == FreeEntry) {
    Refuse(name + " is missing");
  }
  const std::uint64_t entry = entries[ref.object];
  if ((entry >> 48) != ref.generation) Refuse(name + " has another generation");
  // Masks off the generation and takes away the one that ReadSection added.
  const std::uint64_t offset = (entry & ((std::uint64_t{1} << 48) - 1)) - 1;
  Parser parser(source);
  parser.lexer().Seek(offset);
  const Token number = parser.lexer().Next();
  const Token generation = parser.lexer().Next();
  const Token obj = parser.lexer().Next();
  std::int64_t n = -1;
  std::int64_t g = -1;
  if (!ToInteger(number.text, n) || !ToInteger(generation.text, g) || n != ref.object || g != ref.generation ||
      obj.text != "obj") {
    Refuse(name + " is not where the cross-reference table says");
  }
  return parser.Parse(kids);
}

void PdfUpdate::File::ReadPages() {
  const Value catalog = Object(root);
  if (catalog.kind != Value::Kind::Dictionary) Refuse("the catalog is no dictionary");
  const Value* tree = catalog.Get("/Pages");
  if (tree == nullptr || tree->kind != Value::Kind::Reference) Refuse("the catalog has no page tree");
  // Depth first, in order; every node is an object of its own, so a tree
  // that visits more nodes than the file has objects loops.
  struct Node {
    std::vector<Ref> kids;
    std::size_t next = 0;
  };
  // An explicit stack takes the place of recursion; each Node remembers which of its kids comes
  // next. With a root of [A, p3] and A of [p1, p2], pages becomes p1, p2, p3.
  std::vector<Node> path(1);
  std::size_t visits = 0;
  const Value top = Object(tree->ref, &path.back().kids);
  if (top.kind != Value::Kind::Dictionary || !top.IsNamed("/Type", "/Pages")) Refuse("the page tree has no root node");
  while (!path.empty()) {
    Node& node = path.back();
    if (node.next == node.kids.size()) {
      path.pop_back();
      continue;
    }
    // Copied and counted on before anything is pushed: push_back may move the nodes, and node
    // would then refer to freed memory.
    const Ref kid = node.kids[node.next++];
    if (++visits > entries.size()) Refuse("the page tree loops");
    std::vector<Ref> below;
    const Value object = Object(kid, &below);
    if (object.kind == Value::Kind::Dictionary && object.IsNamed("/Type", "/Pages")) {
      if (path.size() >= static_cast<std::size_t>(MaxDepth)) Refuse("the page tree is too deep");
      path.push_back(Node{std::move(below), 0});
    } else if (object.kind == Value::Kind::Dictionary && object.IsNamed("/Type", "/Page")) {
      pages.push_back(kid);
    } else {
      Refuse("object " + std::to_string(kid.object) + " of the page tree is no page");
    }
  }
}

// Looks for the /MediaBox in the page and then upwards through /Parent, since a page may inherit
// it from the tree. Each break leads to the refusal at the end.
PageFrame PdfUpdate::File::Frame(std::size_t page) {
  Value node = Object(pages[page]);
  for (int up = 0; up < MaxDepth && node.kind == Value::Kind::Dictionary; ++up) {
    if (const Value* box = node.Get("/MediaBox")) {
      const Value rectangle = Resolved(*box);
      if (rectangle.kind != Value::Kind::Array || rectangle.items.size() != 4) break;
      double r[4];
      for (std::size_t i = 0; i < 4; ++i) {
        const Value corner = Resolved(rectangle.items[i]);
        if (corner.kind != Value::Kind::Number) Refuse("page " + std::to_string(page) + " has no MediaBox");
        r[i] = ToReal(corner.raw);
      }
      // A rectangle may name any two opposite corners, so the smaller x is the left edge and the
      // larger y the top: [0 842 595 0] gives 0 and 842.
      return PageFrame{std::min(r[0], r[2]), std::max(r[1], r[3])};
    }
    const Value* parent = node.Get("/Parent");
    if (parent == nullptr || parent->kind != Value::Kind::Reference) break;
    node = Object(parent->ref);
  }
  Refuse("page " + std::to_string(page) + " has no MediaBox");
}

std::string PdfUpdate::File::Destination(std::size_t page, int top) {
  const PageFrame frame = Frame(page);
  // PDF's y grows upwards, so the distance is taken from the top edge: 1440 twips on a page 842
  // points high give 770. The null keeps the viewer's zoom as it is.
  return "[" + RefText(pages[page]) + " /XYZ " + Points(frame.left) + " " + Points(frame.top - top / 20.0) + " null]";
}

// AddLinks: new annotations, page by page, and the page's list of them (an
// object of its own, or the page itself) with them added.
void PdfUpdate::File::AddLinks(Writer& writer, const std::vector<PdfLink>& links, std::uint32_t& next) {
  std::vector<std::size_t> order(links.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Brings the links of a page together so that each page is rewritten once. A second rewrite
  // would start from the page in the file again and lose the links of the first. The stable sort
  // keeps the given order within a page.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return links[a].page < links[b].page; });
  for (std::size_t i = 0; i < order.size();) {
    const int page = links[order[i]].page;
    const PageFrame frame = Frame(static_cast<std::size_t>(page));
    const Ref pageRef = pages[static_cast<std::size_t>(page)];
    std::vector<Value> added;
    for (; i < order.size() && links[order[i]].page == page; ++i) {
      const PdfLink& link = links[order[i]];
      // For a MediaBox of [0 0 595 842], a link with x 1440, top 720, width 2880 and height 240
      // gives the rectangle 72 794 216 806.
      const double x1 = frame.left + link.x / TwipsPerPoint;
      const double x2 = x1 + link.width / TwipsPerPoint;
      const double y1 = frame.top - link.top / TwipsPerPoint;
      const double y2 = y1 - link.height / TwipsPerPoint;
      const Ref annotation{next++, 0};
      // min and max order the corners even if a width or height is negative. A border of zero
      // width keeps viewers from drawing a frame round the link.
      writer.Object(annotation, "<< /Type /Annot /Subtype /Link /Rect [" + Points(std::min(x1, x2)) + " " +
                                    Points(std::min(y1, y2)) + " " + Points(std::max(x1, x2)) + " " +
                                    Points(std::max(y1, y2)) + "] /Border [0 0 0] /Dest " +
                                    Destination(static_cast<std::size_t>(link.targetPage), link.targetTop) + " /P " +
                                    RefText(pageRef) + " >>");
      added.push_back(ReferenceTo(annotation));
    }
    Value pageObject = Object(pageRef);
    const Value* annots = pageObject.Get("/Annots");
    std::string body;
    // A list that is an object of its own is rewritten alone, under its own number; the page
    // already refers to it and stays as it is.
    if (annots != nullptr && annots->kind == Value::Kind::Reference) {
      const Ref listRef = annots->ref;
      Value list = Object(listRef);
      if (list.kind != Value::Kind::Array) Refuse("page " + std::to_string(page) + " has annotations that are no list");
      for (Value& value : added) list.items.push_back(std::move(value));
      Serialize(list, body);
      writer.Object(listRef, body);
    } else {
      Value list;
      list.kind = Value::Kind::Array;
      // Copied before Set replaces the entry, because annots points into pageObject. Without an
      // old list the new one starts empty.
      if (annots != nullptr && annots->kind == Value::Kind::Array) list = *annots;
      for (Value& value : added) list.items.push_back(std::move(value));
      pageObject.Set("/Annots", std::move(list));
      Serialize(pageObject, body);
      writer.Object(pageRef, body);
    }
  }
}

// AddBookmarks writes bookmarks (not empty) below parent and returns how
// many items an open outline shows of them.
int PdfUpdate::File::AddBookmarks(Writer& writer, Ref parent, const std::vector<PdfBookmark>& bookmarks,
                                  std::uint32_t& next, Ref& first, Ref& last) {
  std::vector<Ref> refs;
  // All siblings get their numbers before any is written, so that each can name the next one and a
  // child its parent.
  for (std::size_t i = 0; i < bookmarks.size(); ++i) refs.push_back(Ref{next++, 0});
  int shown = 0;
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    const PdfBookmark& bookmark = bookmarks[i];
    std::string body = "<< /Title " + TextString(bookmark.title) + " /Parent " + RefText(parent) + " /Dest " +
                       Destination(static_cast<std::size_t>(bookmark.page), bookmark.top);
    if (i > 0) body += " /Prev " + RefText(refs[i - 1]);
    if (i + 1 < refs.size()) body += " /Next " + RefText(refs[i + 1]);
    if (!bookmark.children.empty()) {
      Ref childFirst;
      Ref childLast;
      // Two bookmarks A and B, where A has a child, are numbered 11 and 12 and the child 13. The
      // child is written first and below is 1; the outer call returns 3, as all levels are shown
      // open.
      const int below = AddBookmarks(writer, refs[i], bookmark.children, next, childFirst, childLast);
      body += " /First " + RefText(childFirst) + " /Last " + RefText(childLast) + " /Count " + std::to_string(below);
      shown += below;
    }
    writer.Object(refs[i], body + " >>");
    ++shown;
  }
  // front and back need at least one bookmark; both callers test for an empty list first.
  first = refs.front();
  last = refs.back();
  return shown;
}

// AddOutline: the outline's items, its root, and the catalog that names it.
void PdfUpdate::File::AddOutline(Writer& writer, const std::vector<PdfBookmark>& outline, std::uint32_t& next) {
  const Ref outlines{next++, 0};
  Ref first;
  Ref last;
  const int shown = AddBookmarks(writer, outlines, outline, next, first, last);
  writer.Object(outlines, "<< /Type /Outlines /First " + RefText(first) + " /Last " + RefText(last) + " /Count " +
                              std::to_string(shown) + " >>");
  // The whole catalog is written again under its old number with two keys set, so its other
  // entries are kept and an earlier /Outlines is replaced.
  Value catalog = Object(root);
  catalog.Set("/Outlines", ReferenceTo(outlines));
  catalog.Set("/PageMode", Simple(Value::Kind::Name, "/UseOutlines"));
  std::string body;
  Serialize(catalog, body);
  writer.Object(root, body);
}

// AddInfo: new document information, with the file's producer.
Ref PdfUpdate::File::AddInfo(Writer& writer, const PdfDocumentInfo& info, std::uint32_t& next) {
  std::string producer;
  // The parameter info hides the member of that name, hence this->info, the reference to the old
  // information.
  if (this->info) {
    const Value old = Object(*this->info);
    if (const Value* value = old.Get("/Producer"); value != nullptr && value->kind == Value::Kind::String) {
      // raw still has its brackets and escapes, so the producer is copied as the file wrote it,
      // with no decoding.
      producer = " /Producer " + value->raw;
    }
  }
  const Ref ref{next++, 0};
  writer.Object(ref, "<< /Title " + TextString(info.title) + " /Creator " + TextString(info.creator) + producer +
                         " /CreationDate (" + PdfDate(info.created) + ") >>");
  return ref;
}

// The constructor, the moves and the destructor stand in this file because File is complete here,
// as deleting it requires. After a move the source has no File, so its methods must not be called.
PdfUpdate::PdfUpdate(std::unique_ptr<File> file) : m_file(std::move(file)) {}
PdfUpdate::PdfUpdate(PdfUpdate&&) noexcept = default;
PdfUpdate& PdfUpdate::operator=(PdfUpdate&&) noexcept = default;
PdfUpdate::~PdfUpdate() = default;

namespace {

Error Unreadable(const std::string& shown, const Bad& bad) {
  if (bad.err != 0) return SystemError("cannot read", shown, bad.err);
  return Error{"cannot read", shown, "not a readable PDF file: " + bad.reason};
}

}  // namespace

// The descriptor is kept, not copied: Bytes and CreationDatePatch read through it later, so it
// must stay open, and the file unchanged, as long as the result is used.
Result<PdfUpdate> PdfUpdate::Read(int fd, const std::string& shown) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return SystemError("cannot read", shown);
  auto file = std::make_unique<File>(fd, static_cast<std::uint64_t>(info.st_size), shown);
  try {
    file->Read();
  } catch (const Bad& bad) {
    return Unreadable(shown, bad);
  } catch (const std::bad_alloc&) {
    return Error{"cannot read", shown, "not enough memory"};
  }
  return PdfUpdate(std::move(file));
}

int PdfUpdate::PageCount() const { return static_cast<int>(m_file->pages.size()); }

std::uint64_t PdfUpdate::FileBytes() const { return m_file->source.size(); }

// Writes all bytes at offset, going on after a short write. A write of 0 bytes is reported as an
// I/O error, as trying again could loop without end.
Status WritePdfBytes(int fd, std::uint64_t offset, std::string_view bytes, const std::string& shown) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return SystemError("cannot write", shown, put < 0 ? errno : EIO);
    done += static_cast<std::size_t>(put);
  }
  return {};
}

// Returns what must be appended at FileBytes(), or an empty string if there is nothing to add. A
// null info keeps the document information the file has. Although const, it reads through File and
// so moves the shared window.
Result<std::string> PdfUpdate::Bytes(const PdfStructure& structure, const PdfDocumentInfo* info) const {
  File& file = *m_file;
  if (auto wrong = PdfPagesError(structure, PageCount(), file.shown)) return *wrong;
  if (structure.outline.empty() && structure.links.empty() && info == nullptr) return std::string();
  try {
    const std::uint64_t size = file.source.size();
    const bool newline = file.source.At(size - 1) == '\n' || file.source.At(size - 1) == '\r';
    Writer writer(size);
    // Keeps the first new object from running on from the file's last line. It goes into the
    // output before any object, so the offsets already include it.
    if (!newline) writer.out() += '\n';
    // New objects follow the last one the tables hold (a /Size beyond it
    // says nothing that can be checked).
    const std::uint64_t first = std::max<std::uint64_t>(file.entries.size(), 1);
    const std::function<std::uint64_t(const std::vector<PdfBookmark>&)> count =
        [&count](const std::vector<PdfBookmark>& bookmarks) {
          std::uint64_t sum = bookmarks.size();
          for (const PdfBookmark& bookmark : bookmarks) sum += count(bookmark.children);
          return sum;
        };
    // Counted in 64 bits before numbering starts, since next has 32 and would wrap round. The 4
    // leaves room for the outline's root and the information object.
    if (first + structure.links.size() + count(structure.outline) + 4 > UINT32_MAX) Refuse("too many objects");
    std::uint32_t next = static_cast<std::uint32_t>(first);

    // Each step takes its numbers from next and moves it on. With 20 entries, one link becomes 20,
    // the outline's root 21, its one bookmark 22 and the information 23.
    file.AddLinks(writer, structure.links, next);
    if (!structure.outline.empty()) file.AddOutline(writer, structure.outline, next);
    const std::optional<Ref> infoRef = info != nullptr ? file.AddInfo(writer, *info, next) : file.info;

    // next is now one above the highest number used, which is what /Size has to be; the trailer
    // must therefore be made after all objects.
    std::string trailer = "<< /Size " + std::to_string(next) + " /Root " + RefText(file.root);
    if (infoRef) trailer += " /Info " + RefText(*infoRef);
    if (file.id) {
      trailer += " /ID ";
      Serialize(*file.id, trailer);
    }
    trailer += " /Prev " + std::to_string(file.lastXref) + " >>";
    writer.Finish(trailer);
    // out() returns a reference, so without the move the whole update would be copied.
    return std::move(writer.out());
  } catch (const Bad& bad) {
    return Unreadable(file.shown, bad);
  } catch (const std::bad_alloc&) {
    return Error{"cannot read", file.shown, "not enough memory"};
  }
}

// Gives bytes of the same length to write over the old date, so no offset in the file changes.
// Returns nothing if the file has no such string or the new date does not fit.
std::optional<PdfPatch> PdfUpdate::CreationDatePatch(const std::tm& created) const {
  File& file = *m_file;
  if (!file.info) return std::nullopt;
  try {
    const Value info = file.Object(*file.info);
    const Value* date = info.Get("/CreationDate");
    if (date == nullptr || date->kind != Value::Kind::String) return std::nullopt;
    std::string bytes = "(" + PdfDate(created) + ")";
    if (bytes.size() > date->raw.size()) return std::nullopt;
    // The spaces come after the closing bracket, where they are plain white space between tokens.
    // A date of 18 bytes with its brackets, put over one of 25, gets 7 of them.
    bytes.resize(date->raw.size(), ' ');
    return PdfPatch{date->at, std::move(bytes)};
  } catch (const Bad&) {
    return std::nullopt;
  }
}

}  // namespace lw
