#pragma once

// The project file reader: which source files a .mak or .vbp project names.
//
// A line of the project file becomes one ProjectEntry when, lower-cased, it
// contains ".frm" or ".bas" anywhere (the forms and modules of VB3 and VB4
// projects), or when its key (the text before its first "=", letter case
// ignored) is one of MemberKeys (the classes, user controls, property pages,
// user documents and designers of VB5 and VB6). The entry is the whole line
// lower-cased and otherwise unchanged (leading blanks kept, nothing cut).
// Other lines are skipped. Entries are sorted by plain byte order of the
// lower-cased texts; duplicates stay.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/code_page.h"

namespace lw {

class FolderNames;
class LineReader;

// ProjectEntry: one line of the "Forms and Modules" list, e.g. "form=mainfrm.frm",
// "module=module1; module1.bas" or "..\common\about.frm".
using ProjectEntry = std::string;

// MemberKeys: the keys of the project lines that name a code member besides
// forms and modules. A "Class=" line names its file as a "Module=" line does
// ("Class=cFoo; cFoo.cls"), the others as a "Form=" line does.
inline constexpr std::array<std::string_view, 5> MemberKeys = {"Class", "UserControl", "PropertyPage", "UserDocument",
                                                               "Designer"};

// IsProjectEntryLine: does this project line name a member file?
bool IsProjectEntryLine(std::string_view line);

// ReadProjectLines: the entries of the lines reader hands out, lower-cased
// in codePage (only single-byte ASCII letters, never the second byte of a
// Shift-JIS, GBK or Big5 character); a UTF-8 byte-order mark at the start of
// the first line is not part of it. This is the one parser of project files:
// ReadProject and ParseProjectText are it over a file and over a text. The
// reader's error (a read error, a NUL byte: "not a text file") is the error,
// and no entry read before it is handed out. spellings (may be null) keeps
// how the file spells each entry (FolderNames::KeepSpelling), once all is read.
Result<std::vector<ProjectEntry>> ReadProjectLines(LineReader& reader, int codePage = DefaultCodePage,
                                                   FolderNames* spellings = nullptr);

// ParseProjectText: ReadProjectLines over the text of a project file (any
// line ends), which is named "project text" in an error.
Result<std::vector<ProjectEntry>> ParseProjectText(std::string_view text, int codePage = DefaultCodePage);

// ReadProject: ReadProjectLines over the project file at path. A file that
// cannot be opened or read, or is not a regular file, is an error too.
Result<std::vector<ProjectEntry>> ReadProject(const std::string& path, int codePage = DefaultCodePage,
                                              FolderNames* spellings = nullptr);

// IsVisualBasicSource: name ends in .frm, .bas, .cls, .ctl, .pag, .dob or
// .dsr, letter case ignored. Only such files are ever read or rewritten for
// an entry, whatever else a project line names.
bool IsVisualBasicSource(std::string_view name);
inline constexpr std::string_view NotASourceReason = "not a Visual Basic source file";

// ListedFileName: the file-name part of an entry. An entry whose key is
// "class": the text two characters after its first ";"; whose key is another
// of MemberKeys: the text after its first "=". Else, with "module=": the text
// two characters after its first ";"; else with "form=": the text after the
// first "="; else the whole entry. A "module=" or "class=" entry without ";",
// or a name that is absolute (drive letter, leading "\" or "/") or empty, is
// an error "cannot locate source file" naming the entry.
Result<std::string> ListedFileName(std::string_view entry);

// EntryRelativePath: a listed name as a path below the project's folder:
// every "\\" turned into "/", but for the second bytes of the two-byte
// characters of codePage.
std::string EntryRelativePath(std::string_view listed, int codePage);

// ProjectEntryPath: the path of the entry's source file below dir, each path
// component found with letter case ignored (the entry is lower case, the file
// on disk need not be, and its name may be the UTF-8 spelling of a name the
// entry holds in the code page of names); names reads folders through it when
// given (see FolderNames), else the default code page applies. Errors: those
// of ListedFileName; "not a Visual Basic source file" when the listed name,
// or the file a symbolic link of that name points to, is not one
// (IsVisualBasicSource); and a file that does not exist (or matches several
// names, which the error names). The entry's text in errors is decoded from
// the code page. It is FindEntryFile's path (project/entry_file.h), for
// naming and matching files; what opens or changes the file uses that.
Result<std::string> ProjectEntryPath(std::string_view dir, std::string_view entry, FolderNames* names = nullptr);

}  // namespace lw
