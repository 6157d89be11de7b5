#pragma once

// NamesCodePage: the code page a project's names (its members' file names,
// a group's project paths and titles) are read in, for the choice of a code
// page that may be AutoCodePage.

#include <string>

namespace lw {

// NamesCodePage: chosen itself unless it is AutoCodePage; then the code page
// detected (DetectedCodePage) in the project file's own bytes at path, and
// for a group (.vbg) in those of its projects' files too, which are found
// in the code page the group's bytes give. DefaultCodePage when the
// detector cannot tell (undecided, when not null, is set then: a few short
// names are often too little to tell) or a file cannot be read: reading the
// project later says why.
int NamesCodePage(int chosen, const std::string& path, bool* undecided = nullptr);

}  // namespace lw
