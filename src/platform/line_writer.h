#pragma once

// LineWriter writes a new file line by line, each line followed by CRLF.
//
// Create makes the file exclusively (an existing file of that name is an
// error, never overwritten) and holds an exclusive lock (flock) on it while
// it is open, which tells other runs that the file is being written and is
// no leftover. Writes are buffered; Commit flushes, fsyncs and closes and
// only then reports success. Abandon (or destruction without Commit or
// Release) closes the file and deletes it, so a failed write leaves nothing;
// a file that another program has put under the name meanwhile stays.
//
// To replace another file with this one while it stays locked:
// AdoptOwnerAndMode, Sync, rename it (after checking IsStillAt), then
// Release. Many files at once: StartSync each as it is written, so that the
// disk writes them all while more are made, and Sync each when all are.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/file_system.h"

struct stat;

namespace lw {

class HeldFolder;

class LineWriter {
 public:
  LineWriter() = default;
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Create makes path with mode (less the umask) as its permission bits.
  Status Create(const std::string& path, unsigned mode = 0666);
  // Create makes name in folder, which the writer holds (with every later
  // step on the name: IsStillAt, Abandon) until it is done; a symbolic link
  // of that name is never followed.
  Status Create(std::shared_ptr<const HeldFolder> folder, const std::string& name, unsigned mode = 0666);
  // OpenFd writes to an already open descriptor (standard output); Commit
  // flushes it but neither syncs nor closes it, and Abandon deletes nothing.
  void OpenFd(int fd, std::string name);

  // WriteLine appends line and the line end (CRLF unless SetLineEnd changed it).
  void WriteLine(std::string_view line);
  // Write appends bytes as they are.
  void Write(std::string_view bytes);
  void SetLineEnd(std::string_view end);

  Status Commit();
  void Abandon();

  // Sync flushes and fsyncs the file made by Create and keeps it open,
  // locked and still to be deleted by Abandon.
  Status Sync();
  // SyncedWith: the file's whole file system was synced instead of the file
  // (SyncFileSystemOf, platform/held_folder.h), with the outcome synced: the
  // file counts as Sync'ed when that and its own writes succeeded; the error
  // names the file.
  Status SyncedWith(const Status& synced);
  // Finish flushes the buffer to the system and frees it: the file is
  // expected to be complete. Nothing is durable until Sync or SyncedWith.
  Status Finish();
  // StartSync is Finish, and starts writing the file made by Create to the
  // disk without waiting for it.
  Status StartSync();
  // AdoptOwnerAndMode gives the file model's owner, group and permission
  // bits, as far as the system lets this process (only root may give a file
  // away; a user may give it one of its own groups). Where the owner or group
  // stays another, the set-user-ID and set-group-ID bits are not copied.
  // Returns whether owner and group are model's.
  bool AdoptOwnerAndMode(const struct stat& model);
  // IsStillAt: path still names the file being written (nobody has removed
  // or replaced it since Create).
  bool IsStillAt(const std::string& path) const;
  // IsStillThere: the name given to Create still names the file being written.
  bool IsStillThere() const;
  // Release closes the file without deleting anything: it has been renamed
  // into place, and its first name may by now be another file's.
  void Release();
  // The first write error so far, if any.
  const Status& status() const { return m_status; }

 private:
  void Flush();

  bool IsNamedBy(int dirFd, const std::string& name) const;

  int m_fd = -1;
  bool m_ownsFd = false;
  FileId m_id;  // the file's identity once AdoptOwnerAndMode has looked (inode 0: not yet)
  std::shared_ptr<const HeldFolder> m_folder;  // where m_name is; null: m_name is a path
  std::string m_name;
  std::string m_path;  // as errors name the file
  std::string m_buffer;
  std::string m_lineEnd = "\r\n";
  Status m_status;
};

}  // namespace lw
