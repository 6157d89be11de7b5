#include "cli/cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/lsp_command.h"
#include "cli/print_command.h"
#include "cli/stdin_filter.h"
#include "common/text.h"
#include "format/format_style.h"
#include "platform/code_page.h"
#include "version.h"

namespace lw {
namespace {

const std::string Usage = std::string(
    "Usage:\n"
    "  linewright [PROJECT | DIRECTORY]\n"
    "  linewright list [--codepage CP] [--ini FILE] PROJECT\n"
    "  linewright format [STYLE] [--check | --diff] [--output-format FORMAT]\n"
    "                    [--codepage CP] [--ini FILE] [--jobs N] PROJECT [FILE...]\n"
    "  linewright format [STYLE] [--check | --diff] --lines A:B... PROJECT FILE\n"
    "  linewright format --stdin [--assume-filename PATH] [STYLE] [--lines A:B...]\n"
    "                    [--eol lf|crlf|keep] [--check] [--output-format FORMAT]\n"
    "                    [--ini FILE]\n"
    "  linewright format --print-style [STYLE] [--ini FILE] PROJECT\n"
    "  linewright print [-o OUT] [--printer NAME] [--jobs N] [options] PROJECT [FILE...]\n"
    "  linewright clean [--codepage CP] [--ini FILE] PROJECT [FILE...]\n"
    "  linewright lsp [--ini FILE]\n"
    "  linewright --help | --version\n"
    "\n"
    "Re-indents the forms (.frm), modules (.bas), classes (.cls), user controls\n"
    "(.ctl), property pages (.pag), user documents (.dob) and designers (.dsr) of\n"
    "a Visual Basic project (.mak or .vbp) from the block structure of their\n"
    "code, keeping the previous text of every file as a backup beside it (last\n"
    "letter replaced by \"!\"). Formatting a file first deletes its own backup\n"
    "and temporary file (NAME.@$@) from an earlier run, and no other file. A\n"
    "PROJECT may also be a group of projects (.vbg): the command then works on\n"
    "each of its projects in turn, and keeps every backup it has written.\n"
    "\n"
    "Without a command the desktop window opens, on the current directory, on\n"
    "DIRECTORY, or with PROJECT loaded.\n"
    "\n"
    "Commands:\n"
    "  list PROJECT          print the project's members, one a line\n"
    "  format PROJECT [FILE...]\n"
    "                        re-indent every member of the project, or only the\n"
    "                        FILEs given (names as the project lists them)\n"
    "  print PROJECT [FILE...]\n"
    "                        print a listing of every member, or of the\n"
    "                        FILEs given: to PDF files with -o, else to a printer\n"
    "  clean PROJECT [FILE...]\n"
    "                        delete the backups and temporary files of every\n"
    "                        member, or of the FILEs given, wherever each lives\n"
    "                        (after putting back a source an interrupted run\n"
    "                        left missing), and print how many were deleted\n"
    "  lsp                   serve editors as a language server on standard input\n"
    "                        and output (see linewright lsp --help)\n"
    "\n"
    "Options of format (STYLE is any of the first five):\n"
    "  --indent N            spaces per block level, 0 to 20 (default 2)\n"
    "  --indent-case         Case lines one level inside their Select, their\n"
    "                        bodies two (--no-indent-case: at the Select's depth)\n"
    "  --continuation-indent N\n"
    "                        the later lines of a statement continued with \" _\"\n"
    "                        stand N levels deeper, 0 to 4 (default 0)\n"
    "  --directives-column1  #If, #ElseIf, #Else, #End If and #Const lines in\n"
    "                        column 1, opening no level (--no-directives-column1)\n"
    "  --comment-column COL  where end-of-line comments start: a column from 20\n"
    "                        to 120, keep (their column in the source while the\n"
    "                        code ends before it) or 0 (after the code at the\n"
    "                        next multiple of 4, the default)\n"
    "  --check               write nothing; print each file that would change\n"
    "  --diff                write nothing; print the changes as a unified diff\n"
    "  --output-format text|json|github|gitlab|sarif\n"
    "                        what format and --check print on standard output:\n"
    "                        text (the log, or the files that would change), or\n"
    "                        a report of each file not formatted (at its first\n"
    "                        changing line) and each nesting error (at its line,\n"
    "                        with what does not balance) as JSON, GitHub workflow\n"
    "                        commands, a GitLab Code Quality report or SARIF 2.1.0;\n"
    "                        with --stdin the report replaces the text\n"
    "  --lines A:B           change only lines A to B (from 1) of --stdin or of\n"
    "                        the one FILE, each as the whole file's formatting\n"
    "                        has it; may be given again. A range past the last\n"
    "                        line is a usage error\n"
    "  --ini FILE            read the options from FILE, which must exist (also:\n"
    "                        LINEWRIGHT_INI); the command line never writes the\n"
    "                        options file\n"
    "  --codepage CP         code page the project's names are written in, as for\n"
    "                        print (also an option of list and clean); auto:\n"
    "                        the one detected in the project file\n"
    "  --jobs N              format up to N files at once, 1 to 64 (default: one\n"
    "                        per processor); the output is the same for every N\n"
    "  --stdin               read one source file from standard input and write\n"
    "                        it formatted to standard output, for editors; no\n"
    "                        file is touched. On any failure the input is written\n"
    "                        back unchanged and the exit status is 2\n"
    "  --eol lf|crlf|keep    line end of the output of --stdin (default: crlf;\n"
    "                        keep: the line end of the input's first line)\n"
    "  --assume-filename PATH\n"
    "                        with --stdin: the text is that of the file PATH, so\n"
    "                        its project style file applies\n"
    "  --print-style         print the style in force for PROJECT, a key a line,\n"
    "                        with where each value comes from; formats nothing\n"
    "\n"
    "Formatting switched off: between a comment line ' linewright: off and one\n"
    "' linewright: on (any letter case, also with Rem) lines are left exactly as\n"
    "they are, for a block aligned by hand; the lines after it are indented as if\n"
    "it had been formatted, and its nesting errors are still reported. An off\n"
    "without an on runs to the end of the file.\n"
    "\n"
    "Each value of the style comes from its flag, else the [Style] section of the\n"
    "project style file .linewright.ini (in the project's folder or the nearest\n"
    "folder above it, up to the repository root or the home folder), else\n"
    "kavro.ini, else the default. A style file that is a symbolic link, that is\n"
    "writable by others, that lies in a folder writable by others, or that it or\n"
    "its folder is owned by another user than you or root, is passed over with a\n"
    "note; a key set twice is an error, an unknown key or section a note.\n"
    "\n"
    "Options of print (the others come from kavro.ini):\n"
    "  -o OUT                write one PDF per file into the directory OUT (made\n"
    "                        when missing; files named like MainFrm.frm.pdf), or,\n"
    "                        when OUT ends in .pdf, every listing into that one\n"
    "                        PDF, with bookmarks of the files and their procedures\n"
    "  --printer NAME        print on the printer NAME (default: the system's\n"
    "                        default printer); not with -o\n"
    "  --title TEXT          project title at the right of the page header\n"
    "  --header-font NAME, --header-size N\n"
    "                        font of the page header and footer (N: ") + FontSizeRange() + " points)\n"
    "  --code-font NAME, --code-size N\n"
    "                        font of the code lines\n"
    "  --codepage CP         code page of the sources and of the names the project\n"
    "                        lists: 1252 (Windows-1252), 932 (Shift-JIS), 936\n"
    "                        (GBK), 950 (Big5), 949 (UHC, Korean), 1251, 1250 or\n"
    "                        65001 (UTF-8), by\n"
    "                        number or name (default: the CodePage option of\n"
    "                        kavro.ini, else 1252); auto: each source in the\n"
    "                        code page detected in its text (ICU), the names in\n"
    "                        the one detected in the project file, 1252 where\n"
    "                        it cannot tell (said at the end)\n"
    "  --bold-comments, --italic-comments\n"
    "                        print comments in bold, in italic\n"
    "  --index               end each listing with an index of its procedures\n"
    "  --form-definitions    print the form definition section of form files too\n"
    "  --line-numbers        number the lines, in the left margin\n"
    "  --page-of-pages       footers read \"Page N of M\"\n"
    "  --24h, --12h          clock of the saved and printed times\n"
    "  --no-bold-comments, --no-italic-comments, --no-index, --no-form-definitions,\n"
    "  --no-line-numbers, --no-page-of-pages\n"
    "                        turn off what the options file turns on\n"
    "  --paper NAME          a4, a5, a3, letter or legal (default: the printer's\n"
    "                        paper; for PDF, A4 or Letter by locale)\n"
    "  --landscape           print across the long side of the paper\n"
    "  --jobs N              lay out and write up to N PDF files at once, 1 to 64\n"
    "                        (default: one per processor, at most 8); the files\n"
    "                        and messages are the same for every N. A printer\n"
    "                        gets one job after the other\n"
    "  --ini FILE            read the options from FILE (which must exist; never\n"
    "                        written)\n"
    "\n"
    "Exit status: 0 done (nesting errors are reported but leave it 0),\n"
    "1 --check or --diff found files that would change (with --stdin: the\n"
    "input would change; the formatted text is written all the same), or clean\n"
    "could not delete a backup or temporary file, 2 usage error, unreadable\n"
    "project, or a file that could not be formatted or printed.\n";

// The style values the text above names.
static_assert(DefaultStyle.indent == 2 && MaxIndent == 20 && DefaultStyle.continuationIndent == 0 &&
              MaxContinuationIndent == 4 && DefaultStyle.commentColumn == CommentAfterCode);

int UsageError(std::ostream& err, std::string_view message) {
  PrintNote(err, message);
  err << "Try 'linewright --help' for more information.\n";
  return ExitFailure;
}

// Quoted: a value of the command line as a message quotes it.
std::string Quoted(std::string_view value) {
  std::string quoted(1, '\'');
  quoted += Excerpt(value);
  quoted += '\'';
  return quoted;
}

// IniProblem: why the FILE of --ini cannot be taken, or empty. The command
// line only reads an options file: one that does not exist would quietly
// give every default, so a mistyped name is an error here (the window makes
// its own file when it saves).
std::string IniProblem(std::string_view value, bool missing) {
  if (missing || value.empty()) return "--ini needs a FILE";
  struct stat info {};
  const std::string path(value);
  if (::stat(path.c_str(), &info) == 0) return {};
  const int problem = errno;
  if (problem != ENOENT && problem != ENOTDIR) return {};  // left to the reader, which names it
  return "--ini: " + Quoted(value) + ": " + SystemError("", "", problem).reason;
}

// MaxJobs: the most files --jobs lets format, or PDF files print, work on at once.
constexpr int MaxJobs = 64;

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// ParseNumber accepts a plain decimal number from low to high.
bool ParseNumber(std::string_view text, int low, int high, int& value) {
  if (text.empty() || text.size() > 3) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return false;
  value = n;
  return true;
}

// OptionValue: for "--name VALUE" and "--name=VALUE". Returns false when arg is
// not this option; sets missing when the value is absent.
bool OptionValue(const std::vector<std::string_view>& args, std::size_t& i, std::string_view name,
                 std::string_view& value, bool& missing) {
  const std::string_view arg = args[i];
  if (arg == name) {
    if (i + 1 >= args.size()) {
      missing = true;
      return true;
    }
    value = args[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

// ScanArguments walks the arguments after the command. Plain words, a lone
// "-" and everything after "--" go to positional; --help or -h prints the
// usage and ends the command; every other option goes to option(i), which may
// take a value by moving i on, and returns an exit code to end with or nothing
// to go on. Returns the exit code to end with, or nothing when all was taken.
template <typename OnOption>
std::optional<int> ScanArguments(const std::vector<std::string_view>& args, std::vector<std::string_view>& positional,
                                 std::ostream& out, OnOption option) {
  bool optionsDone = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (optionsDone || arg.size() < 2 || arg[0] != '-') {
      positional.push_back(arg);
    } else if (arg == "--") {
      optionsDone = true;
    } else if (IsHelp(arg)) {
      out << Usage;
      return ExitOk;
    } else if (std::optional<int> code = option(i)) {
      return code;
    }
  }
  return std::nullopt;
}

// ParseCodePage: the code page --codepage names, or nothing with why in
// problem.
std::optional<int> ParseCodePage(std::string_view value, bool missing, std::string& problem) {
  if (missing) {
    problem = "--codepage needs one of " + CodePageChoices();
    return std::nullopt;
  }
  const CodePageInfo* page = FindCodePageChoice(value);
  if (page == nullptr) {
    problem = "--codepage: " + Quoted(value) + " is not a code page; use one of " + CodePageChoices() +
              " (by number or a name such as shift-jis, gbk, big5, windows-1251, utf-8)";
    return std::nullopt;
  }
  return page->number;
}

// CodePageValue: the code page --codepage names, or nothing after the usage
// error (code: its exit code).
std::optional<int> CodePageValue(std::string_view value, bool missing, std::ostream& err, int& code) {
  std::string problem;
  const std::optional<int> page = ParseCodePage(value, missing, problem);
  if (!page) code = UsageError(err, problem);
  return page;
}

// NamesOption takes the options of list and clean, --codepage and --ini,
// into codePage and ini; anything else is a usage error of command.
std::optional<int> NamesOption(const std::vector<std::string_view>& args, std::size_t& i, std::string_view command,
                               std::optional<int>& codePage, std::string& ini, std::ostream& err) {
  std::string_view value;
  bool missing = false;
  if (OptionValue(args, i, "--codepage", value, missing)) {
    int code = 0;
    codePage = CodePageValue(value, missing, err, code);
    if (!codePage) return code;
  } else if (OptionValue(args, i, "--ini", value, missing)) {
    if (const std::string problem = IniProblem(value, missing); !problem.empty()) return UsageError(err, problem);
    ini = std::string(value);
  } else {
    return UsageError(err, std::string(command) + ": unknown option " + Excerpt(args[i]));
  }
  return std::nullopt;
}

int RunList(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err) {
  ListRequest request;
  std::vector<std::string_view> positional;
  const auto ended = ScanArguments(args, positional, out, [&](std::size_t& i) {
    return NamesOption(args, i, "list", request.codePage, request.ini, err);
  });
  if (ended) return *ended;
  if (positional.size() != 1) return UsageError(err, "list needs exactly one PROJECT");
  request.project = std::string(positional[0]);
  return ListCommand(request, out, err);
}

int RunClean(const std::vector<std::string_view>& args, std::ostream& out, std::ostream& err) {
  CleanRequest request;
  std::vector<std::string_view> positional;
  const auto ended = ScanArguments(args, positional, out, [&](std::size_t& i) {
    return NamesOption(args, i, "clean", request.codePage, request.ini, err);
  });
  if (ended) return *ended;
  if (positional.empty()) return UsageError(err, "clean needs a PROJECT");
  request.project = std::string(positional[0]);
  for (std::size_t k = 1; k < positional.size(); ++k) request.files.emplace_back(positional[k]);
  return CleanCommand(request, out, err);
}

// AmongOptions: an argument before "--" for which is(argument) holds.
template <typename Is>
bool AmongOptions(const std::vector<std::string_view>& args, Is is) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
    if (is(args[i])) return true;
  }
  return false;
}

bool ParseLineEnd(std::string_view text, LineEndChoice& choice) {
  if (EqualsIgnoreCase(text, "crlf")) {
    choice = LineEndChoice::CrLf;
  } else if (EqualsIgnoreCase(text, "lf")) {
    choice = LineEndChoice::Lf;
  } else if (EqualsIgnoreCase(text, "keep")) {
    choice = LineEndChoice::Keep;
  } else {
    return false;
  }
  return true;
}

// Flag: "--name" sets value to true, "--no-name" to false.
bool Flag(std::string_view arg, std::string_view name, std::optional<bool>& value) {
  if (arg.size() == name.size() + 2 && arg.starts_with("--") && arg.substr(2) == name) {
    value = true;
    return true;
  }
  if (arg.size() == name.size() + 5 && arg.starts_with("--no-") && arg.substr(5) == name) {
    value = false;
    return true;
  }
  return false;
}

// FormatArguments: what the arguments of format ask for. The style flags,
// --codepage, --ini and --jobs are in request; the rest as given.
struct FormatArguments {
  FormatRequest request;
  bool filter = false;  // --stdin is among the options
  bool check = false;
  bool diff = false;
  bool printStyle = false;
  std::string assumeFilename;
  std::optional<LineEndChoice> lineEnd;
  std::vector<std::string_view> positional;
};

// NumberProblem: why value, of the option name, is no number from low to
// high, or empty after setting number. needs: what a missing value is
// told to be, when not just the range.
std::string NumberProblem(std::string_view name, std::string_view value, bool missing, int low, int high, int& number,
                          std::string_view needs = {}) {
  const std::string range = "a number from " + std::to_string(low) + " to " + std::to_string(high);
  if (missing) return std::string(name) + " needs " + (needs.empty() ? range : std::string(needs));
  if (!ParseNumber(value, low, high, number)) return std::string(name) + ": " + Quoted(value) + " is not " + range;
  return {};
}

// CommentColumnProblem: why value is no --comment-column, or empty after
// setting column.
std::string CommentColumnProblem(std::string_view value, bool missing, int& column) {
  const std::string wanted = "a column from " + std::to_string(MinCommentColumn) + " to " +
                             std::to_string(MaxCommentColumn) + ", keep, or 0 (after the code)";
  if (missing) return "--comment-column needs " + wanted;
  if (EqualsIgnoreCase(value, "keep") || value == "-1") {
    column = KeepCommentColumn;
  } else if (!ParseNumber(value, 0, MaxCommentColumn, column) ||
             (column != CommentAfterCode && column < MinCommentColumn)) {
    return "--comment-column: " + Quoted(value) + " is not " + wanted;
  }
  return {};
}

// StyleOption takes args[i] into flags when it is one of the style options
// (moving i past its value), with why its value cannot be taken in problem.
// Returns false when it is none of them.
bool StyleOption(const std::vector<std::string_view>& args, std::size_t& i, StyleValues& flags, std::string& problem) {
  const std::string_view arg = args[i];
  std::optional<bool> on;
  std::string_view value;
  bool missing = false;
  int number = 0;
  if (Flag(arg, "indent-case", on)) {
    At(flags, StyleKey::IndentCase) = *on ? 1 : 0;
    return true;
  }
  if (Flag(arg, "directives-column1", on)) {
    At(flags, StyleKey::DirectivesColumn1) = *on ? 1 : 0;
    return true;
  }
  const auto take = [&](StyleKey key, const std::string& why) {
    problem = why;
    if (problem.empty()) At(flags, key) = number;
    return true;
  };
  if (OptionValue(args, i, "--indent", value, missing)) {
    return take(StyleKey::Indent, NumberProblem("--indent", value, missing, 0, MaxIndent, number));
  }
  if (OptionValue(args, i, "--continuation-indent", value, missing)) {
    const std::string needs = "a number of levels from 0 to " + std::to_string(MaxContinuationIndent);
    return take(StyleKey::ContinuationIndent,
                NumberProblem("--continuation-indent", value, missing, 0, MaxContinuationIndent, number, needs));
  }
  if (OptionValue(args, i, "--comment-column", value, missing)) {
    return take(StyleKey::CommentColumn, CommentColumnProblem(value, missing, number));
  }
  return false;
}

// FormatOption takes args[i], an option of format, into parsed (moving i
// past its value); returns why it cannot be taken, or empty.
std::string FormatOption(const std::vector<std::string_view>& args, std::size_t& i, FormatArguments& parsed) {
  std::string problem;
  if (StyleOption(args, i, parsed.request.flags, problem)) return problem;
  const std::string_view arg = args[i];
  std::string_view value;
  bool missing = false;
  int number = 0;
  if (arg == "--check") {
    parsed.check = true;
  } else if (arg == "--diff") {
    parsed.diff = true;
  } else if (arg == "--stdin") {
    // Seen before the scan.
  } else if (arg == "--print-style") {
    parsed.printStyle = true;
  } else if (OptionValue(args, i, "--codepage", value, missing)) {
    parsed.request.codePage = ParseCodePage(value, missing, problem);
  } else if (OptionValue(args, i, "--assume-filename", value, missing)) {
    if (missing || value.empty()) return "--assume-filename needs the PATH of the text";
    parsed.assumeFilename = std::string(value);
  } else if (OptionValue(args, i, "--jobs", value, missing)) {
    problem = NumberProblem("--jobs", value, missing, 1, MaxJobs, number);
    if (problem.empty()) parsed.request.jobs = number;
  } else if (OptionValue(args, i, "--eol", value, missing)) {
    LineEndChoice choice{};
    if (missing || !ParseLineEnd(value, choice)) return "--eol needs lf, crlf or keep";
    parsed.lineEnd = choice;
  } else if (OptionValue(args, i, "--ini", value, missing)) {
    problem = IniProblem(value, missing);
    parsed.request.ini = std::string(value);
  } else if (OptionValue(args, i, "--output-format", value, missing)) {
    const auto format = missing ? std::nullopt : ReportFormatNamed(value);
    if (!format) return "--output-format needs " + std::string(ReportFormatNames);
    parsed.request.report = *format;
  } else if (OptionValue(args, i, "--lines", value, missing)) {
    LineRange range;
    if (missing || !ParseLineRange(value, range)) return "--lines needs A:B, the first and last line to format (1 <= A <= B)";
    parsed.request.lines.push_back(range);
  } else {
    problem = "format: unknown option " + Excerpt(arg);
  }
  return problem;
}

// CombinationProblem: why options of format that were each taken cannot go
// together, or with what else was given; or empty.
std::string CombinationProblem(const FormatArguments& parsed) {
  const FormatRequest& request = parsed.request;
  if (parsed.check && parsed.diff) return "--check and --diff cannot be used together";
  if (request.report != ReportFormat::Text && (parsed.diff || parsed.printStyle)) {
    return "--output-format reports on format and --check, not on --diff or --print-style";
  }
  if (!request.lines.empty() && !parsed.filter && parsed.positional.size() != 2) {
    return "--lines works on one FILE (format PROJECT FILE --lines A:B) or on --stdin";
  }
  if (!parsed.assumeFilename.empty() && !parsed.filter) return "--assume-filename works with --stdin only";
  if (parsed.filter) {
    if (!parsed.positional.empty()) return "--stdin reads the source from standard input: give no PROJECT or FILE";
    if (parsed.diff) return "--stdin and --diff cannot be used together (--check gives the exit status)";
    if (request.jobs) return "--jobs has no use with --stdin";
    if (request.codePage) return "--codepage has no use with --stdin (formatting does not depend on it)";
    if (parsed.printStyle) return "--print-style takes a PROJECT, not --stdin";
    return {};
  }
  if (parsed.lineEnd) return "--eol works with --stdin only (files formatted in place end their lines with CR LF)";
  if (parsed.positional.empty()) return "format needs a PROJECT (or --stdin)";
  if (parsed.printStyle && (parsed.check || parsed.diff || request.jobs)) {
    return "--print-style writes nothing: give no --check, --diff or --jobs";
  }
  if (parsed.printStyle && parsed.positional.size() > 1) {
    return "--print-style shows the style of a whole PROJECT: give no FILE";
  }
  return {};
}

// ParsedFormat: the arguments of format once read, or how the command ends
// before it runs: a usage error (problem), or the usage printed for --help.
struct ParsedFormat {
  FormatArguments arguments;
  std::string problem;
  bool helped = false;
};

// ParseFormatArguments reads and checks the arguments of format; filter:
// --stdin is among them. --help prints the usage on out.
ParsedFormat ParseFormatArguments(const std::vector<std::string_view>& args, bool filter, std::ostream& out) {
  ParsedFormat parsed;
  parsed.arguments.filter = filter;
  const auto ended = ScanArguments(args, parsed.arguments.positional, out, [&](std::size_t& i) -> std::optional<int> {
    parsed.problem = FormatOption(args, i, parsed.arguments);
    if (!parsed.problem.empty()) return ExitFailure;
    return std::nullopt;
  });
  if (ended) {
    parsed.helped = parsed.problem.empty();
    return parsed;
  }
  parsed.problem = CombinationProblem(parsed.arguments);
  return parsed;
}

int RunFilter(const FormatArguments& parsed, const FilterInput& input, std::ostream& out, std::ostream& err) {
  FilterRequest request;
  request.flags = parsed.request.flags;
  request.ini = parsed.request.ini;
  request.assumeFilename = parsed.assumeFilename;
  request.lineEnd = parsed.lineEnd.value_or(LineEndChoice::CrLf);
  request.check = parsed.check;
  request.lines = parsed.request.lines;
  request.report = parsed.request.report;
  return FilterCommand(request, input, out, err);
}

int RunFormatFiles(const FormatArguments& parsed, std::ostream& out, std::ostream& err) {
  if (parsed.printStyle) {
    return PrintStyleCommand(std::string(parsed.positional[0]), parsed.request.flags, parsed.request.ini, out, err);
  }
  FormatRequest request = parsed.request;
  request.mode = parsed.check ? FormatMode::Check : parsed.diff ? FormatMode::Diff : FormatMode::Write;
  request.project = std::string(parsed.positional[0]);
  for (std::size_t i = 1; i < parsed.positional.size(); ++i) request.files.emplace_back(parsed.positional[i]);
  return FormatCommand(request, out, err);
}

int RunFormat(const std::vector<std::string_view>& args, int inFd, std::ostream& out, std::ostream& err) {
  // The filter reads its input before anything else, so that every refusal,
  // a usage error too, can hand the input back to the editor unchanged.
  const bool filter = AmongOptions(args, [](std::string_view arg) { return arg == "--stdin"; });
  FilterInput input;
  if (filter) input = ReadInput(inFd);
  // The filter's output replaces the editor's text: help asked of it goes to
  // stderr, and the input comes back, as for any other usage error.
  if (filter && AmongOptions(args, IsHelp)) {
    EchoInput(input, out);
    err << Usage;
    return ExitFailure;
  }
  const ParsedFormat parsed = ParseFormatArguments(args, filter, out);
  if (parsed.helped) return ExitOk;
  if (!parsed.problem.empty()) {
    if (filter) EchoInput(input, out);
    return UsageError(err, parsed.problem);
  }
  return filter ? RunFilter(parsed.arguments, input, out, err) : RunFormatFiles(parsed.arguments, out, err);
}

// RunLsp: the lsp command; its --help tells what the server offers.
int RunLsp(const std::vector<std::string_view>& args, int inFd, std::ostream& out, std::ostream& err) {
  std::string ini;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view value;
    bool missing = false;
    if (IsHelp(args[i])) {
      out << LspUsage();
      return ExitOk;
    }
    if (!OptionValue(args, i, "--ini", value, missing)) {
      return UsageError(err, args[i].starts_with("-") ? "lsp: unknown option " + Excerpt(args[i])
                                                       : "lsp reads its documents from the editor: give no PROJECT");
    }
    if (const std::string problem = IniProblem(value, missing); !problem.empty()) return UsageError(err, problem);
    ini = std::string(value);
  }
  return LspCommand(ini, inFd, out, err);
}

int RunPrint(const std::vector<std::string_view>& args, PrintRunner print, std::ostream& out, std::ostream& err) {
  PrintRequest request;
  std::vector<std::string_view> positional;
  const auto ended = ScanArguments(args, positional, out, [&](std::size_t& i) -> std::optional<int> {
    const std::string_view arg = args[i];
    std::string_view value;
    bool missing = false;
    const auto text = [&](std::string_view name, std::string& into) {
      if (!OptionValue(args, i, name, value, missing)) return false;
      if (!missing) into = std::string(value);
      return true;
    };
    const auto listingFlag = [&](std::string_view name, bool ListingOptions::*field) {
      std::optional<bool> on;
      if (!Flag(arg, name, on)) return false;
      request.listing.Set(field, *on);
      return true;
    };
    std::string textValue;
    if (listingFlag("bold-comments", &ListingOptions::boldComments) ||
        listingFlag("italic-comments", &ListingOptions::italComments) || listingFlag("index", &ListingOptions::index) ||
        listingFlag("form-definitions", &ListingOptions::formDescription) ||
        listingFlag("line-numbers", &ListingOptions::lineNumbers) ||
        listingFlag("page-of-pages", &ListingOptions::pageOfPages)) {
      // listingFlag has set it.
    } else if (arg == "--24h" || arg == "--12h") {
      request.listing.Set(&ListingOptions::time, arg == "--24h" ? Time24Hour : Time12Hour);
    } else if (arg == "--landscape") {
      request.landscape = true;
    } else if (text("-o", request.output) || text("--output", request.output)) {
      if (missing || request.output.empty()) return UsageError(err, "-o needs a directory or a .pdf file");
    } else if (text("--printer", request.printer)) {
      if (missing || request.printer.empty()) return UsageError(err, "--printer needs a NAME");
    } else if (text("--ini", request.ini)) {
      if (const std::string problem = IniProblem(request.ini, missing); !problem.empty()) return UsageError(err, problem);
    } else if (text("--title", textValue)) {
      if (missing) return UsageError(err, "--title needs a TEXT");
      request.listing.Set(&ListingOptions::projectTitle, textValue);
    } else if (text("--header-font", textValue) || text("--code-font", textValue)) {
      if (missing || textValue.empty()) return UsageError(err, std::string(arg) + " needs a font NAME");
      request.listing.Set(arg.starts_with("--header") ? &ListingOptions::headerFont : &ListingOptions::codeFont, textValue);
    } else if (text("--header-size", textValue) || text("--code-size", textValue)) {
      const std::string name = arg.starts_with("--header") ? "--header-size" : "--code-size";
      int size = 0;
      if (missing || !ParseNumber(textValue, SmallestFontSize, LargestFontSize, size)) {
        return UsageError(err, name + " needs a number of points from " + FontSizeRange());
      }
      request.listing.Set(name == "--header-size" ? &ListingOptions::headerSize : &ListingOptions::codeSize, size);
    } else if (text("--codepage", textValue)) {
      int code = 0;
      const std::optional<int> codePage = CodePageValue(textValue, missing, err, code);
      if (!codePage) return code;
      request.listing.Set(&ListingOptions::codePage, *codePage);
    } else if (OptionValue(args, i, "--jobs", value, missing)) {
      int jobs = 0;
      if (missing || !ParseNumber(value, 1, MaxJobs, jobs)) {
        return UsageError(err, "--jobs needs a number from 1 to 64");
      }
      request.jobs = jobs;
    } else if (text("--paper", request.paper)) {
      if (missing || !IsPaperName(request.paper)) {
        return UsageError(err, std::string("--paper needs one of ") + PaperNames);
      }
    } else {
      return UsageError(err, "print: unknown option " + Excerpt(arg));
    }
    return std::nullopt;
  });
  if (ended) return *ended;
  if (positional.empty()) return UsageError(err, "print needs a PROJECT");
  if (!request.output.empty() && !request.printer.empty()) {
    return UsageError(err, "-o and --printer cannot be used together");
  }
  request.project = std::string(positional[0]);
  for (std::size_t k = 1; k < positional.size(); ++k) request.files.emplace_back(positional[k]);
  request.progress = isatty(STDERR_FILENO) == 1;
  return print(request, out, err);
}

}  // namespace

const char* UsageText() { return Usage.c_str(); }

bool StartsDesktop(int argc, char** argv) {
  if (argc <= 1) return true;
  if (argc > 2) return false;
  const std::string_view arg = argv[1];
  if (arg.empty() || arg[0] == '-') return false;
  if (arg == "list" || arg == "format" || arg == "print" || arg == "clean" || arg == "lsp" || arg == "help") {
    return false;
  }
  // A path: one that exists, or one that names a folder or a project file. A
  // lone unknown word is a mistyped command, for the usage message.
  struct stat info {};
  if (::stat(argv[1], &info) == 0) return true;
  return arg.find('/') != std::string_view::npos || EndsWithIgnoreCase(arg, ".vbp") || EndsWithIgnoreCase(arg, ".mak");
}

int RunCli(int argc, char** argv, std::ostream& out, std::ostream& err, PrintRunner print, int inFd) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  if (args.empty()) {
    out << Usage;
    return ExitOk;
  }
  const std::string_view command = args[0];
  if (IsHelp(command) || command == "help") {
    out << Usage;
    return ExitOk;
  }
  if (command == "--version") {
    out << ProgramName << ' ' << LINEWRIGHT_VERSION << '\n';
    return ExitOk;
  }
  if (command == "list") return RunList(args, out, err);
  if (command == "format") return RunFormat(args, inFd, out, err);
  if (command == "print") return RunPrint(args, print, out, err);
  if (command == "clean") return RunClean(args, out, err);
  if (command == "lsp") return RunLsp(args, inFd, out, err);
  if (command.size() > 1 && command[0] == '-') return UsageError(err, "unknown option " + Excerpt(command));
  return UsageError(err, "unknown command " + Excerpt(command));
}

}  // namespace lw
