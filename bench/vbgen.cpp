#include "vbgen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <system_error>
#include <string_view>
#include <vector>

namespace lw {
namespace {

// Rng: splitmix64. Chosen over std::mt19937 + distributions because those
// distributions differ between standard libraries, and the texts must not.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : m_state(seed) {}

  std::uint32_t Next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }
  // Below: uniform enough in [0, n) for n > 0.
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>((std::uint64_t{Next()} * n) >> 32); }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }
  template <std::size_t N>
  std::string_view Pick(const std::string_view (&items)[N]) {
    return items[Below(static_cast<std::uint32_t>(N))];
  }

 private:
  std::uint64_t m_state;
};

constexpr std::string_view kVars[] = {"i", "j", "n", "nCount", "sName", "x%", "total&", "ret", "rs", "sLine$"};
constexpr std::string_view kProcs[] = {"SaveRecord", "LoadList", "ShowError", "Refresh", "Center"};
// Texts for string literals: apostrophes, doubled quotes and REM inside them
// are literal text, never comment markers.
constexpr std::string_view kLiteralTexts[] = {
    "It's done",         "Don't \"\"quote\"\" me", "'",       "REM inside a string", "a ' b", "", "O'Brien",
    "say \"\"hi\"\" ' twice", "100%",               "C:\\VB\\", "Rem"};
constexpr std::string_view kComments[] = {
    "' set the counter",      "' it's \"quoted\" here",       "' a \"",
    "'no blank after the mark", "REM old style note",          "' Rem inside a comment",
    "''' banner '''",         "' don't touch: \"x = \"\"1\"\"\"", "' TODO: check it's right",
    "REM",                    "' End If  (not a closer here)"};
constexpr std::string_view kDeclarations[] = {
    "Dim mCount As Integer",
    "Global gName As String",
    "Public SubTotal As Integer",
    "Public Const TYPE_A = 1",
    "Private mTypeName As String",
    "Private Const MSG As String = \"bad record type\"",
    "Declare Function GetTickCount Lib \"kernel32\" () As Long",
    "Private Declare Function SendMessage Lib \"user32\" Alias \"SendMessageA\" (ByVal hWnd As Long) As Long",
    "Public Declare Sub Sleep Lib \"kernel32\" (ByVal ms As Long)",
    "Const PI = 3.14159",
    "DefInt A-Z",
    "DEF FNA(X) = X * 2",
    "DEF SEG = 0",
    "DEF SEG",
    "Option Base 1",
    "Private Static mTotal As Long",
};
constexpr std::string_view kTypeMembers[] = {"Name As String * 20", "X As Long", "Tag As Variant", "Flags(1 To 4) As Byte"};
// VB6: members whose names are block words, and text in the multi-byte code
// pages of VB sources (Shift-JIS, GBK, Big5, UTF-8), written as bytes. Their
// second bytes include "\\" (0x5C) and "|" (0x7C), never a blank, tab, quote
// or apostrophe.
constexpr std::string_view kVb6TypeMembers[] = {"Type As Long",     "Sub As Integer", "Property As String",
                                                "Next As Long",     "End As Long",    "Function As Byte",
                                                "hWnd As Long",     "Caption As String * 32"};
constexpr std::string_view kEnumMembers[] = {"vbRed = 1", "Green", "Blue = &HFF&", "[Next] = 4", "[Type]", "Last_ = 6"};
constexpr std::string_view kMultiByteTexts[] = {
    "\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x83\x5c\x83\x74\x83\x67",              // Shift-JIS: hyouji suru sofuto
    "\x83\x7c\x81\x5b\x83\x67\x94\xd4\x8d\x86",                              // Shift-JIS: poto bangou
    "\xcb\xfb\xcb\xb5\xa3\xba\xa1\xb0\xc4\xe3\xba\xc3\xa1\xaf\xa1\xb1",      // GBK, curly quotes
    "\xb3\x5c\xa5\x5c\xbb\x5c",                                              // Big5: xu gong gai
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe2\x80\x99"};                      // UTF-8, a right quote
constexpr std::string_view kMultiByteComments[] = {
    "' \x95\x5c\x8e\xa6\x82\xb7\x82\xe9",                                      // Shift-JIS
    "' \xd7\xa2\xca\xcd\xa3\xba\xa1\xae\xb5\xa5\xd2\xfd\xba\xc5\xa1\xaf",      // GBK
    "' \xb5\xf9\xb8\xd1 \xb3\x5c\xa5\x5c",                                    // Big5
    "REM \x94\x5c\x97\xcd",                                                    // Shift-JIS after REM
    "' \xe6\xb3\xa8\xe9\x87\x8a\xe2\x80\x99s"};                               // UTF-8
constexpr std::string_view kControls[] = {"VB.CommandButton", "VB.TextBox", "VB.Label", "VB.Frame", "VB.PictureBox"};
constexpr std::string_view kFormProperties[] = {
    "Caption         =   \"It's OK\"", "Height          =   495", "Left            =   120",
    "TabIndex        =   0",           "Text            =   \"don't\"", "Width           =   1215",
    "Tag             =   \"'\""};
constexpr std::string_view kFontProperties[] = {"name            =   \"MS Sans Serif\"", "size            =   8.25",
                                                "weight          =   400", "italic          =   0   'False"};

enum class Kind { Procedure, Type, Enum, DefFn, If, HashIf, Select, For, Do, While, With, Control, Property };

struct Block {
  Kind kind;
  std::string closer;
  int body = 0;    // lines written directly inside so far
  int target = 0;  // body length after which closing becomes likely
  bool elseSeen = false;
};

// Generator writes exactly `lines` lines. Invariant: the lines still to write
// are at least the pending lines plus one closer per open block, so a
// balanced text can always be closed in time.
class Generator {
 public:
  Generator(std::uint32_t seed, std::size_t lines, bool balanced, std::string name, Dialect dialect)
      : m_rng(seed * 0x100000001B3ull + lines),
        m_total(lines),
        m_balanced(balanced),
        m_vb6(dialect == Dialect::Vb6),
        m_name(std::move(name)) {
    m_style = m_rng.Below(3);
    m_text.reserve(lines * 40);
  }

  std::string Module() {
    Pending("Attribute VB_Name = \"" + m_name + "\"");
    Pending("Option Explicit");
    Code();
    return std::move(m_text);
  }

  std::string Form() {
    if (m_total >= 40) {
      std::size_t header = m_total / 10;
      header = header < 12 ? 12 : (header > 400 ? 400 : header);
      FormDefinition(header);
      Pending("Attribute VB_Name = \"" + m_name + "\"");
    }
    Code();
    return std::move(m_text);
  }

 private:
  std::size_t Remaining() const { return m_total - m_emitted; }
  bool Fits(std::size_t extra) const { return Remaining() >= m_stack.size() + m_pending.size() + extra; }
  std::size_t Depth() const { return m_stack.size(); }

  void Pending(std::string line) { m_pending.push_back(std::move(line)); }

  // Old indentation: what earlier hands and editors left behind.
  void OldIndent(std::size_t depth) {
    const std::uint32_t style = m_rng.OneIn(8) ? 3 : m_style;
    switch (style) {
      case 0: m_text.append(depth, '\t'); break;
      case 1: m_text.append(depth * 4, ' '); break;
      case 2: m_text.append(depth * 3, ' '); break;
      default: {
        const std::uint32_t n = m_rng.Below(static_cast<std::uint32_t>(depth * 3 + 2));
        for (std::uint32_t k = 0; k < n; ++k) m_text.push_back(m_rng.OneIn(3) ? '\t' : ' ');
      }
    }
  }

  void Blanks(std::uint32_t most) {
    const std::uint32_t n = 1 + m_rng.Below(most);
    for (std::uint32_t k = 0; k < n; ++k) m_text.push_back(m_rng.OneIn(4) ? '\t' : ' ');
  }

  // Write one line: old indentation, code, maybe a trailing comment, maybe
  // trailing blanks, CRLF.
  void Write(std::size_t depth, std::string_view code, std::string_view comment = {}, bool flushLeft = false) {
    if (!flushLeft) OldIndent(depth);
    m_text.append(code);
    if (!comment.empty()) {
      const bool glued = !code.empty() && ((code.back() == ':' && comment.substr(0, 3) == "REM") ||
                                           (comment.front() == '\'' && m_rng.OneIn(6)));
      if (!code.empty() && !glued) Blanks(6);
      m_text.append(comment);
    }
    if (m_rng.OneIn(20)) {
      // Not after a closing REM: "REM" and a tab is code, and once the tab is
      // trimmed away the REM would become a comment on the next pass.
      if (m_text.ends_with("REM")) {
        m_text.append(1 + m_rng.Below(3), ' ');
      } else {
        Blanks(3);
      }
    }
    m_text.append("\r\n");
    ++m_emitted;
  }

  // The VB6 dialect draws more numbers from the generator only behind an
  // m_vb6 test, so the VB4 texts stay byte for byte what they were.
  std::string_view AnyComment() {
    return m_vb6 && m_rng.OneIn(5) ? m_rng.Pick(kMultiByteComments) : m_rng.Pick(kComments);
  }
  std::string_view MaybeComment() { return m_rng.OneIn(6) ? AnyComment() : std::string_view(); }

  std::string Number() { return std::to_string(m_rng.Below(1000)); }
  std::string LineNumber() { return std::to_string(m_lineNumber += 10); }

  std::string Literal() {
    // Built by append: g++ 12 warns falsely (-Wrestrict) on "\"" + std::string.
    std::string literal(1, '"');
    literal.append(m_vb6 && m_rng.OneIn(5) ? m_rng.Pick(kMultiByteTexts) : m_rng.Pick(kLiteralTexts));
    literal.push_back('"');
    return literal;
  }

  std::string Statement() {
    const std::string v(m_rng.Pick(kVars));
    switch (m_rng.Below(20)) {
      case 0: return v + " = " + std::string(m_rng.Pick(kVars)) + " + " + Number();
      case 1: return v + " = " + Literal();
      case 2: return "MsgBox " + Literal() + ", vbOKOnly";
      case 3: return "Call " + std::string(m_rng.Pick(kProcs)) + "(" + v + ", " + Number() + ")";
      case 4: return "Debug.Print \"a 'quoted' word\"; " + v;
      case 5: return "TOTALREM = TOTALREM + 1";
      case 6: return "REMARKS(1) = 0";
      case 7: return "Rem mixed case stays code";
      case 8: return "If " + v + " > " + Number() + " Then " + v + " = 0";
      case 9: return "If " + v + " Then " + v + " = 1 Else " + v + " = 2";
      case 10: return "On Error GoTo ErrHandler";
      case 11: return "ErrHandler:";
      case 12: return m_rng.OneIn(2) ? "Exit Sub" : "Resume Next";
      case 13: return "Open \"data.txt\" For Input As #1";
      case 14: return "Print #1, " + Literal() + "; Tab(5); " + v;
      case 15: return "s = \"\"\"\"";
      case 16: return v + " = 1:";
      case 17: return "Set frm = Nothing";
      case 18: return "End";
      default: return ".Text = " + Literal();
    }
  }

  void PlainLine() {
    if (m_vb6 && m_rng.OneIn(6)) return Vb6PlainLine();
    const std::uint32_t pick = m_rng.Below(100);
    if (pick < 8) {
      // A continued statement; its second line is written next.
      if (Fits(2)) {
        Write(Depth(), "s = " + Literal() + " & _");
        Pending(m_rng.OneIn(2) ? std::string("\"tail\" & sName") : std::string("    \"more\""));
        return;
      }
    } else if (pick < 12) {
      std::string statement = Statement();
      if (statement == "End") statement = "Beep";  // "100 End" would close a block
      std::string line = LineNumber() + " " + statement;
      Write(Depth(), line, MaybeComment(), !m_rng.OneIn(4));
      return;
    } else if (pick < 13) {
      Write(0, LineNumber(), {}, true);  // a bare line number
      return;
    }
    std::string code = Statement();
    std::string_view comment = MaybeComment();
    if (code.back() == ':' && m_rng.OneIn(2)) comment = "REM note";
    Write(Depth(), code, comment);
  }

  void CommentLine() { Write(Depth(), {}, AnyComment()); }

  std::string Label() {
    // Built by append: g++ 12 warns falsely (-Wrestrict) on "L" + std::string.
    std::string label(1, 'L');
    label.append(std::to_string(m_rng.Below(100)));
    label.push_back(':');
    return label;
  }

  // Vb6PlainLine: one statement, or a logical line over several, that leaves
  // the depth as it is: one-line loops, labels, numbered one-word
  // statements, one-line Ifs continued over lines.
  void Vb6PlainLine() {
    const std::string v(m_rng.Pick(kVars));
    switch (m_rng.Below(10)) {
      case 0: {
        constexpr std::string_view loops[] = {
            "For i = 1 To 3: s = s + i: Next", "Do: DoEvents: Loop", "While x: x = x - 1: Wend",
            "With o: .a = 1: End With",        "Do While n < 3: n = n + 1: Loop",
            "For i = 1 To 2: For j = 1 To 2: n = n + 1: Next j, i",
            "For Each c In Controls: c.Tag = \"a: Next\": Next", "With a: With .b: .c = 1: End With: End With",
            "For i = 1 To 3: For j = 1 To 3: n = n + 1: Next j: Next i", "x = 1: Select Case x: Case 1: n = 1: End Select",
            "Debug.Print \"C:\\VB: End Sub\"; n: DoEvents", "MsgBox Prompt:=\"a\", Title:=\"End If\""};
        return Write(Depth(), m_rng.Pick(loops), MaybeComment());
      }
      case 1: return Write(Depth(), Label() + " " + Statement(), MaybeComment());
      case 2: return Write(Depth(), Label(), MaybeComment());
      case 3: {
        constexpr std::string_view words[] = {"Beep", "DoEvents", "Stop", "Return", "End"};
        return Write(0, LineNumber() + " " + std::string(m_rng.Pick(words)), MaybeComment(), true);
      }
      case 4:
        // A continued opener whose block closes on its later line.
        if (!Fits(2)) break;
        if (m_rng.OneIn(2)) {
          Write(Depth(), "Do _");
          return Pending("While n < 10: n = n + 1: Loop");
        }
        Write(Depth(), "For i = 1 To _");
        return Pending("3: s = s + i: Next");
      case 5:
        // A continuation line that starts with a number.
        if (!Fits(2)) break;
        Write(Depth(), v + " = 1 + _");
        return Pending(m_rng.OneIn(2) ? "2" : "300 + n");
      default: break;
    }
    if (!Fits(3)) return Write(Depth(), "If " + v + " Then " + v + " = 0");
    switch (m_rng.Below(5)) {
      case 0:
        Write(Depth(), "If " + v + " Then _");
        return Pending("    " + v + " = 1");
      case 1:
        Write(Depth(), "If " + v + " Then " + v + " = 1 _");
        return Pending("    + 2");
      case 2:
        Write(Depth(), "If " + v + " > 0 And _");
        return Pending(v + " < 10 Then " + v + " = 0");
      case 3:
        Write(Depth(), "If " + v + " Then _");
        Pending(v + " = 1 _");
        return Pending("Else " + v + " = " + Literal());
      default:
        Write(Depth(), "If " + v + " = " + Literal() + " _");
        return Pending("Then " + v + " = 1");
    }
  }

  void BlankLine() {
    if (m_rng.OneIn(3)) {
      OldIndent(Depth() + 1);  // blanks and tabs only
      m_text.append("\r\n");
      ++m_emitted;
    } else {
      Write(0, {}, {}, true);
    }
  }

  void Open(Kind kind, std::string_view opener, std::string closer, int target, std::string_view comment = {},
            bool flushLeft = false) {
    Write(Depth(), opener, comment, flushLeft);
    m_stack.push_back(Block{kind, std::move(closer), 0, target});
  }

  void Close() {
    if (m_vb6 && Vb6Close()) return;
    Block block = std::move(m_stack.back());
    m_stack.pop_back();
    Write(Depth(), block.closer, MaybeComment(), !block.closer.empty() && block.closer[0] >= '0' && block.closer[0] <= '9');
  }

  // SimpleStatement: a statement that may stand before or after others on a
  // line (never an If, which would take the rest of the line).
  std::string SimpleStatement() {
    switch (m_rng.Below(3)) {
      case 0: return std::string(m_rng.Pick(kVars)) + " = " + Number();
      case 1: return "MsgBox " + Literal();
      default: return "DoEvents";
    }
  }

  // Vb6Close: closes the innermost block the VB6 way when it draws one:
  // after a statement on the same line ("n = 1: End If", a member before
  // End Type), two named loops with one Next ("Next j, i", "Next j: Next
  // i"), or a Loop continued on the next line ("Loop _", "Until n > 5").
  bool Vb6Close() {
    const Block& top = m_stack.back();
    const std::string_view closer = top.closer;
    const bool plain = !closer.empty() && closer[0] != '#' && !(closer[0] >= '0' && closer[0] <= '9') &&
                       closer.substr(0, closer.find(' ')).find(':') == std::string_view::npos;
    if (!plain) return false;
    const std::uint32_t pick = m_rng.Below(12);
    if (pick < 3 && m_stack.size() >= 2 && top.kind == Kind::For && closer.starts_with("Next ")) {
      const Block& outer = m_stack[m_stack.size() - 2];
      if (outer.kind == Kind::For && outer.closer.starts_with("Next ") && outer.closer.find(':') == std::string::npos) {
        const std::string line = pick < 2 ? top.closer + ", " + outer.closer.substr(5) : top.closer + ": " + outer.closer;
        m_stack.pop_back();
        m_stack.pop_back();
        Write(Depth(), line, MaybeComment());
        return true;
      }
    }
    if (pick < 5 && top.kind == Kind::Do && closer.starts_with("Loop ") && Fits(1)) {
      std::string rest(closer.substr(5));
      m_stack.pop_back();
      Write(Depth(), "Loop _");
      Pending(std::move(rest));
      return true;
    }
    if (pick < 8) {
      const bool members = top.kind == Kind::Type || top.kind == Kind::Enum;
      std::string line = members ? std::string(top.kind == Kind::Type ? m_rng.Pick(kVb6TypeMembers) : m_rng.Pick(kEnumMembers))
                                 : SimpleStatement();
      line += ": ";
      line += closer;
      m_stack.pop_back();
      Write(Depth(), line, MaybeComment());
      return true;
    }
    return false;
  }

  void Divide() {
    Block& top = m_stack.back();
    ++top.body;
    std::string line;
    if (top.kind == Kind::Select) {
      constexpr std::string_view cases[] = {"Case 2, 3", "Case Is > 10", "Case \"It's\"", "Case 5 To 9"};
      line = top.elseSeen ? "Case 99" : std::string(m_rng.Pick(cases));
      if (!top.elseSeen && m_rng.OneIn(5)) {
        line = "Case Else";
        top.elseSeen = true;
      }
    } else {
      const bool hash = top.kind == Kind::HashIf;
      if (top.elseSeen) return PlainLine();
      if (m_rng.OneIn(3)) {
        line = hash ? "#Else" : "Else";
        top.elseSeen = true;
      } else {
        line = hash ? "#ElseIf Win16 Then" : "ElseIf " + std::string(m_rng.Pick(kVars)) + " < " + Number() + " Then";
      }
    }
    if (m_vb6 && !line.starts_with('#') && m_rng.OneIn(5)) {
      return Write(0, LineNumber() + " " + line, MaybeComment(), true);  // "30 Else"
    }
    if (m_vb6 && (line == "Else" || line.starts_with("Case")) && m_rng.OneIn(4)) {
      line += m_rng.OneIn(3) ? std::string(":") : ": " + SimpleStatement();  // "Else:", "Case 2, 3: n = 1"
    }
    Write(Depth() - 1, line, MaybeComment());
  }

  // Vb6StatementBlock: opens a block the VB6 way (a label or a line number
  // before the opener or the closer, alternative #If openers).
  void Vb6StatementBlock(int target) {
    const std::string v(m_rng.Pick(kVars));
    switch (m_rng.Below(8)) {
      case 0: return Open(Kind::If, Label() + " If " + v + " Then", "End If", target, MaybeComment());
      case 1: return Open(Kind::For, "For " + v + " = 1 To 9", Label() + " Next " + v, target);
      case 2: return Open(Kind::For, "For " + v + " = 1 To 9", LineNumber() + " Next", target);
      case 3: return Open(Kind::While, "While " + v, LineNumber() + " Wend", target);
      case 4: return Open(Kind::Do, Label() + " Do", LineNumber() + " Loop", target);
      case 5:
        if (!Fits(6)) break;
        Open(Kind::If, "#If Win32 Then", "End If", target);
        Pending("If " + v + " > 0 Then");
        Pending("#Else");
        Pending("If " + v + " < 0 Then");
        return Pending("#End If");
      case 6:
        if (!Fits(7)) break;
        Open(Kind::Select, "#If Win32 Then", "End Select", target);
        Pending("Select Case " + v);
        Pending("#ElseIf Mac Then");
        Pending("Select Case n");
        Pending("#End If");
        return Pending("Case 1");
      default:
        // "Do _" and its condition on the next line: the block stays open.
        if (!Fits(3)) break;
        Open(Kind::Do, "Do _", "Loop", target);
        return Pending("While n < 10");
    }
    Open(Kind::With, "W1: With Form1", "End With", target);
  }

  void OpenStatementBlock() {
    const int target = 1 + static_cast<int>(m_rng.Below(10));
    if (m_vb6 && m_rng.OneIn(4)) return Vb6StatementBlock(target);
    const std::string v(m_rng.Pick(kVars));
    const std::uint32_t pick = m_rng.Below(100);
    if (pick < 30) {
      switch (m_rng.Below(5)) {
        case 0: return Open(Kind::If, "If c = 34 Then", "End If", target, "' a \"");
        case 1:
          if (Fits(3)) {
            Open(Kind::If, "If " + v + " > 0 And _", "End If", target);
            return Pending(v + " < 10 Then");
          }
          break;
        case 2:
          if (Fits(3)) {
            Open(Kind::If, "If " + v + " > 0 _", "End If", target);
            return Pending("Then");
          }
          break;
        default: break;
      }
      return Open(Kind::If, "If " + v + " = " + Number() + " Then", "End If", target, MaybeComment());
    }
    if (pick < 35) return Open(Kind::HashIf, "#If Win32 Then", "#End If", target);
    if (pick < 45) {
      if (!Fits(3)) return PlainLine();
      Open(Kind::Select, "Select Case " + v, "End Select", target, MaybeComment());
      return Pending("Case 1");
    }
    if (pick < 65) {
      const bool numbered = m_rng.OneIn(5);
      std::string opener = m_rng.OneIn(4) ? "For Each ctl In Controls" : "For " + v + " = 1 To " + Number();
      std::string closer = m_rng.OneIn(2) ? "Next" : "Next " + v;
      if (numbered) {
        opener = LineNumber() + " " + opener;
        closer = LineNumber() + " Next " + v;
      }
      return Open(Kind::For, opener, closer, target, MaybeComment(), numbered);
    }
    if (pick < 78) {
      constexpr std::string_view openers[] = {"Do", "Do While n < 10", "Do Until EOF(1)"};
      constexpr std::string_view closers[] = {"Loop", "Loop Until n > 5", "Loop While x%"};
      return Open(Kind::Do, m_rng.Pick(openers), std::string(m_rng.Pick(closers)), target, MaybeComment());
    }
    if (pick < 88) return Open(Kind::While, "While " + v + " > 0", "Wend", target, MaybeComment());
    return Open(Kind::With, "With Form1.Text1", "End With", target, MaybeComment());
  }

  void Vb6Procedure(const std::string& id, int target) {
    switch (m_rng.Below(5)) {
      case 0: return Open(Kind::Procedure, "Friend Property Get Item" + id + "() As Variant", "End Property", target);
      case 1: return Open(Kind::Procedure, "Friend Static Sub Tick" + id + "()", "End Sub", target);
      case 2: return Open(Kind::Procedure, "Friend Function Count" + id + "() As Long", "End Function", target);
      default:
        if (!Fits(6)) break;
        // The header differs between the branches; the body is shared.
        Open(Kind::Procedure, "#If Win32 Then", "End Function", target);
        Pending("Private Function Handle" + id + "() As Long");
        Pending("#Else");
        Pending("Private Function Handle" + id + "() As Integer");
        return Pending("#End If");
    }
    Open(Kind::Procedure, "Friend Sub Reset" + id + "()", "End Sub", target);
  }

  void OpenProcedure() {
    const std::string id = std::to_string(m_rng.Below(10000));
    const int target = 5 + static_cast<int>(m_rng.Below(60));
    if (m_vb6 && m_rng.OneIn(4)) return Vb6Procedure(id, target);
    switch (m_rng.Below(10)) {
      case 0: return Open(Kind::Procedure, "Sub Main ()", "End Sub", target);
      case 1: return Open(Kind::Procedure, "Private Sub Command" + id + "_Click ()", "End Sub", target);
      case 2: return Open(Kind::Procedure, "Public Sub Save" + id + " (ByVal sPath As String)", "End Sub", target);
      case 3: return Open(Kind::Procedure, "Static Sub Tick" + id + " ()", "End Sub", target);
      case 4: return Open(Kind::Procedure, "Private Static Sub Counter" + id + " ()", "End Sub", target);
      case 5: return Open(Kind::Procedure, "Function Add" + id + "% (a%, b%)", "End Function", target);
      case 6:
        return Open(Kind::Procedure, "Public Function Lookup" + id + " (ByVal key As String) As Long", "End Function",
                    target, "' it's public");
      case 7: return Open(Kind::Procedure, "Private  Function IsDone" + id + " () As Boolean", "End Function", target);
      case 8: return Open(Kind::Procedure, "Property Get Name" + id + " () As String", "End Property", target);
      default:
        return Open(Kind::Procedure, "Public Property Let Name" + id + " (ByVal v As String)", "End Property", target);
    }
  }

  void ModuleLevel() {
    if (m_vb6 && m_rng.OneIn(12)) {
      const std::string id = std::to_string(m_rng.Below(10000));
      switch (m_rng.Below(6)) {
        case 0: return Write(0, "Private Function Answer" + id + "(): Answer" + id + " = 42: End Function", MaybeComment());
        case 1: return Write(0, "Private Sub Check" + id + "(): Debug.Assert n = 42: End Sub", MaybeComment());
        case 2: return Write(0, "Public Enum EOne" + id + ": eoA = 1: eoB = 2: End Enum", MaybeComment());
        case 3: return Write(0, "Private Type TOne" + id + ": X As Integer: Next As Long: End Type", MaybeComment());
        case 4: return Write(0, "Sub Touch" + id + ": End Sub");
        default: return Write(0, "Friend Function Get" + id + "() As Long: Get" + id + " = 1: End Function");
      }
    }
    if (m_vb6 && m_rng.OneIn(10) && Fits(2)) {
      constexpr std::string_view enums[] = {"Enum EColor", "Private Enum EState", "Public Enum EKind"};
      constexpr std::string_view types[] = {"Private Type TWindow", "Type TNames"};
      if (m_rng.OneIn(2)) return Open(Kind::Enum, m_rng.Pick(enums), "End Enum", 1 + static_cast<int>(m_rng.Below(6)));
      return Open(Kind::Type, m_rng.Pick(types), "End Type", 1 + static_cast<int>(m_rng.Below(6)));
    }
    const std::uint32_t pick = m_rng.Below(100);
    if (pick < 45 && Fits(2)) return OpenProcedure();
    if (pick < 52 && Fits(2)) {
      constexpr std::string_view openers[] = {"Type TRecord", "Private Type TPoint", "Public Type TItem"};
      return Open(Kind::Type, m_rng.Pick(openers), "End Type", 1 + static_cast<int>(m_rng.Below(6)));
    }
    if (pick < 54 && Fits(2)) return Open(Kind::DefFn, "DEF FNB(X)", "END DEF", 1 + static_cast<int>(m_rng.Below(3)));
    if (pick < 75) return Write(0, m_rng.Pick(kDeclarations), MaybeComment());
    if (pick < 88) return CommentLine();
    BlankLine();
  }

  // Fault: one of the ways real files go wrong (unbalanced texts only).
  void Fault() {
    switch (m_rng.Below(4)) {
      case 0:  // a closer forgotten
        if (!m_stack.empty()) {
          m_stack.pop_back();
          return;
        }
        break;
      case 1: {  // a stray closer
        constexpr std::string_view closers[] = {"End If", "Next", "Loop", "Wend", "End Sub", "End", "End Select"};
        return Write(Depth(), m_rng.Pick(closers));
      }
      case 2:  // a tab is no word break: this If opens nothing, its End If unbalances
        if (Fits(2)) return Open(Kind::If, "If\tx Then", "End If", 2);
        break;
      default:  // once a fault ("100 NEXT" closed nothing); it closes its loop now
        if (Fits(2)) return Open(Kind::For, "FOR I = 1 TO 10", LineNumber() + " NEXT", 2);
        break;
    }
    PlainLine();
  }

  void CodeStep() {
    if (!m_pending.empty()) {
      Write(Depth(), m_pending.front());
      m_pending.pop_front();
      return;
    }
    if (m_stack.empty()) return ModuleLevel();
    if (Remaining() <= m_stack.size()) {
      if (!m_balanced && m_rng.OneIn(3)) {
        m_stack.pop_back();  // left open at the end of the file
        return;
      }
      return Close();
    }
    if (!m_balanced && m_rng.OneIn(300)) return Fault();
    Block& top = m_stack.back();
    if (top.body >= top.target && m_rng.OneIn(2)) return Close();
    ++top.body;
    if (top.kind == Kind::Type || top.kind == Kind::Enum) return Member(top.kind);
    if (top.kind == Kind::DefFn) return Write(Depth(), "FNB = X * 3");
    const std::uint32_t pick = m_rng.Below(100);
    if (pick < 20 && Depth() < 9 && Fits(2)) return OpenStatementBlock();
    if (pick < 28 && (top.kind == Kind::If || top.kind == Kind::HashIf || top.kind == Kind::Select)) return Divide();
    if (pick < 36) return CommentLine();
    if (pick < 41) return BlankLine();
    PlainLine();
  }

  // Member: one line of a Type or Enum block; in VB6 also member names that
  // are block words and members that differ between #If branches.
  void Member(Kind kind) {
    if (!m_vb6) return Write(Depth(), m_rng.Pick(kTypeMembers), MaybeComment());
    if (m_rng.OneIn(8) && Fits(5)) {
      Write(Depth(), "#If Win64 Then");
      Pending(kind == Kind::Type ? "hWnd As LongPtr" : "vbBig = 8");
      Pending("#Else");
      Pending(kind == Kind::Type ? "hWnd As Long" : "vbBig = 4");
      return Pending("#End If");
    }
    Write(Depth(), kind == Kind::Type ? m_rng.Pick(kVb6TypeMembers) : m_rng.Pick(kEnumMembers), MaybeComment());
  }

  void Code() {
    while (m_emitted < m_total) CodeStep();
  }

  // The form definition: nested Begin ... End and BeginProperty ...
  // EndProperty, indented by VB's three blanks, of exactly `lines` lines.
  void FormDefinition(std::size_t lines) {
    const std::size_t end = m_emitted + lines;
    Write(0, m_rng.OneIn(2) ? "VERSION 4.00" : "VERSION 5.00", {}, true);
    m_text.append("Begin VB.Form " + m_name + " \r\n");
    ++m_emitted;
    m_stack.push_back(Block{Kind::Control, "End", 0, 1000});
    while (m_emitted < end) {
      const std::size_t left = end - m_emitted;
      if (m_stack.empty()) {
        FormLine(1, "Caption = \"broken\"");  // after a missing End
        continue;
      }
      if (left <= m_stack.size()) {
        if (!m_balanced && m_stack.size() == 1 && m_rng.OneIn(2)) {
          m_stack.pop_back();  // the form's own End is missing
          continue;
        }
        FormClose();
        continue;
      }
      Block& top = m_stack.back();
      ++top.body;
      const std::uint32_t pick = m_rng.Below(100);
      if (top.kind == Kind::Control && pick < 10 && left >= m_stack.size() + 2) {
        FormOpen(Kind::Property, "BeginProperty Font ", "EndProperty", 1 + static_cast<int>(m_rng.Below(4)));
      } else if (top.kind == Kind::Control && pick < 25 && m_stack.size() < 5 && left >= m_stack.size() + 2) {
        FormOpen(Kind::Control, "Begin " + std::string(m_rng.Pick(kControls)) + " Ctl" + Number() + " ",
                 "End", 2 + static_cast<int>(m_rng.Below(8)));
      } else if (m_stack.size() > 1 && top.body > top.target && pick < 60) {
        FormClose();
      } else {
        FormLine(m_stack.size(),
                 top.kind == Kind::Property ? m_rng.Pick(kFontProperties) : m_rng.Pick(kFormProperties));
      }
    }
    m_stack.clear();
  }

  void FormLine(std::size_t depth, std::string_view text) {
    if (m_rng.OneIn(10)) {
      OldIndent(depth);
    } else {
      m_text.append(depth * 3, ' ');
    }
    m_text.append(text);
    m_text.append("\r\n");
    ++m_emitted;
  }

  void FormOpen(Kind kind, std::string opener, std::string closer, int target) {
    FormLine(m_stack.size(), opener);
    m_stack.push_back(Block{kind, std::move(closer), 0, target});
  }

  void FormClose() {
    Block block = std::move(m_stack.back());
    m_stack.pop_back();
    FormLine(m_stack.size(), block.closer);
  }

  Rng m_rng;
  std::size_t m_total;
  std::size_t m_emitted = 0;
  bool m_balanced;
  bool m_vb6;
  std::string m_name;
  std::uint32_t m_style = 0;
  std::uint32_t m_lineNumber = 0;
  std::vector<Block> m_stack;
  std::deque<std::string> m_pending;
  std::string m_text;
};

std::uint32_t FileSeed(std::uint32_t seed, std::size_t index) {
  return seed ^ static_cast<std::uint32_t>((index + 1) * 0x9E3779B9u);
}

std::string Numbered(const char* stem, std::size_t index) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04zu", index);
  return std::string(stem) + digits;
}

}  // namespace

std::string GenerateModule(std::uint32_t seed, std::size_t lines, bool balanced, Dialect dialect) {
  return Generator(seed, lines, balanced, "Module" + std::to_string(seed % 10000), dialect).Module();
}

std::string GenerateForm(std::uint32_t seed, std::size_t lines, bool balanced, Dialect dialect) {
  return Generator(seed, lines, balanced, "Form" + std::to_string(seed % 10000), dialect).Form();
}

Status WriteTextFile(const std::string& path, std::string_view text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return SystemError("cannot create", path);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int writeErr = errno;
  if (std::fclose(file) != 0 || !written) {
    const int err = written ? errno : writeErr;
    std::remove(path.c_str());
    return SystemError("cannot write", path, err);
  }
  return {};
}

Result<std::string> MakeScratchDirectory(std::string_view prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + std::string(prefix) + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return SystemError("cannot create a temporary directory", pattern);
  return pattern;
}

void RemoveScratchDirectory(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

Status WriteProject(const std::string& dir, std::size_t files, std::size_t linesPerFile, std::uint32_t seed,
                    Dialect dialect, std::size_t maxLinesPerFile) {
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return SystemError("cannot create directory", dir);
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0) return SystemError("cannot create directory", dir);
  if (!S_ISDIR(info.st_mode)) return Error{"cannot create directory", dir, "Not a directory"};

  std::string project = "Type=Exe\r\n";
  std::string startup;
  for (std::size_t i = 0; i < files; ++i) {
    const bool form = i % 5 == 4;
    const std::string name = Numbered(form ? "Form" : "Module", i);
    const std::string fileName = name + (form ? ".frm" : ".bas");
    const std::uint32_t fileSeed = FileSeed(seed, i);
    const std::size_t lines = maxLinesPerFile > linesPerFile
                                  ? linesPerFile + fileSeed % (maxLinesPerFile - linesPerFile + 1)
                                  : linesPerFile;
    std::string text = form ? Generator(fileSeed, lines, true, name, dialect).Form()
                            : Generator(fileSeed, lines, true, name, dialect).Module();
    if (Status status = WriteTextFile(dir + "/" + fileName, text); !status) return status;
    if (form) {
      project += "Form=" + fileName + "\r\n";
      if (startup.empty()) startup = name;
    } else {
      project += "Module=" + name + "; " + fileName + "\r\n";
    }
  }
  project += "Startup=\"" + (startup.empty() ? std::string("Sub Main") : startup) + "\"\r\n";
  project += "Name=\"Bench\"\r\nTitle=\"Bench\"\r\nExeName32=\"Bench.exe\"\r\nHelpFile=\"\"\r\n";
  return WriteTextFile(dir + "/" + GeneratedProjectName, project);
}

}  // namespace lw
