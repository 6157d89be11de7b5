#pragma once

// DisplayText: bytes of the program's world (file names, project entries,
// progress lines, option values) as text for a window.
//
// Text that is valid UTF-8 (every name of a Linux file system in practice, and
// all plain ASCII) is shown as UTF-8; anything else is taken as Windows-1252,
// the code page of the Visual Basic files it came from. DisplayBytes is the
// way back for names on disk and fonts the user picked: UTF-8.
// Windows1252Bytes is the way back for text that the options file and the
// listings keep as Windows-1252 (the project title); a character that code
// page lacks becomes "?".

#include <QString>
#include <string>
#include <string_view>

namespace lw {

QString DisplayText(std::string_view bytes);
std::string DisplayBytes(const QString& text);
std::string Windows1252Bytes(const QString& text);

}  // namespace lw
