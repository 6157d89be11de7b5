#pragma once

// Which project the command line works on, and which of its entries.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "project/project_reader.h"

namespace lw {

class FolderNames;

// Place: where the project's files are found, and how to show their paths.
struct Place {
  std::string dir;         // the project's directory ("." when it was given without one)
  bool implicit = false;   // the project was named without a directory

  // Shown: a resolved source path as the user would type it.
  std::string Shown(const std::string& path) const;
  // Relative: a resolved source path below the project directory.
  std::string Relative(const std::string& path) const;
};

Place PlaceOf(const std::string& project);

// SelectEntries: the entries the FILE arguments name (by their listed name,
// its last part, letter case ignored, or by being the same file on disk), or
// all entries when there are no FILE arguments. A FILE that names no entry is
// reported on err and gives nothing.
std::optional<std::vector<bool>> SelectEntries(const std::string& project, const Place& place,
                                               const std::vector<ProjectEntry>& entries,
                                               const std::vector<std::string>& files, std::ostream& err,
                                               FolderNames* names = nullptr);

}  // namespace lw
