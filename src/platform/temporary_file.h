#pragma once

// TemporaryFile: a new file that is written whole before it gets the name it
// is meant for, and that a run killed meanwhile does not leave behind.
//
// Where the file system has O_TMPFILE the file has no name at all until it
// is placed: a killed run leaves nothing. Elsewhere it is made under a hidden
// name of our own (TemporaryPrefix followed by six letters or digits), held
// under an exclusive flock lock from its creation on, so that a later run
// can tell a dead run's leftover (no lock held) from a live one's and remove
// it (RemoveDeadTemporaries). The unnamed file holds that lock too, for the
// moment it needs such a name while it replaces an existing file.
//
// Place puts the file under its name in one step: the file's data is synced
// first, the folder after. Until Place succeeds nothing exists under that
// name but what was there before. Every failure names the target and the
// system's reason ("No space left on device"). Not thread-safe; one object
// per file.

#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace lw {

// TemporaryPrefix: how the hidden names of temporary files begin.
inline constexpr std::string_view TemporaryPrefix = ".linewright-pdf-";

class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Create makes the file in the folder of target (the file it will become),
  // open for reading and writing, with the permission bits a new file of
  // this user gets. unnamed false makes it under a hidden name at once, as
  // on a file system without O_TMPFILE (for tests).
  Status Create(const std::string& target, bool unnamed = true);
  bool IsOpen() const { return m_fd >= 0; }
  // fd: the file's descriptor, owned by this object (-1 when not open).
  int fd() const { return m_fd; }
  const std::string& target() const { return m_target; }

  // TakeModeOf: the file gets the permission bits (and, as far as the
  // system lets this process, the owner) of the file now at target; none
  // there is no error. A target its owner made read-only is refused
  // (EACCES), as for any other output.
  Status TakeModeOf();

  // Place syncs the file, gives it the name target (replacing what is there
  // in one step) and syncs the folder. The descriptor stays open until the
  // object goes.
  Status Place();
  // Abandon closes the file and removes it: nothing of it is left.
  void Abandon();

 private:
  Status Fail(int err);

  std::string m_target;
  std::string m_name;  // the hidden name, when the file has one
  int m_fd = -1;
  bool m_placed = false;
};

// EndsInRandomLetters: name is prefix and then six ASCII letters or digits,
// as the hidden names of TemporaryFile (and of QTemporaryFile) end.
bool EndsInRandomLetters(std::string_view name, std::string_view prefix);

// IsTemporaryName: name is one that TemporaryFile gives (TemporaryPrefix and
// six letters or digits).
bool IsTemporaryName(std::string_view name);

// RemoveDeadTemporaries removes the files of dir whose names ours accepts and
// that a dead run left: each must be a regular file (not a link) that nobody
// holds a lock on; it is locked while it is removed, so that a run that is
// creating it at that moment sees the lock and takes another name. Returns
// how many were removed; a folder that cannot be read removes none.
int RemoveDeadTemporaries(const std::string& dir, const std::function<bool(std::string_view name)>& ours);

}  // namespace lw
