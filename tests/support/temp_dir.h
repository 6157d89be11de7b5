#pragma once

// TempDir: a fresh directory for one test under the test's temporary folder,
// removed with everything in it when it goes. WriteBytes and ReadBytes move
// whole files as raw bytes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace lw::testing {

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "lw_test_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed for " << pattern;
      return;
    }
    m_path = pattern;
  }
  ~TempDir() {
    if (m_path.empty()) return;
    // Tests leave read-only or unreadable folders behind; give the owner
    // full rights again so that nothing blocks the removal.
    RestoreOwnerRights(m_path);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(std::string_view name) const { return m_path + "/" + std::string(name); }

  // Write creates the folders on the way to name.
  void Write(std::string_view name, std::string_view bytes) const {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path(), ignored);
    WriteBytes(*this / name, bytes);
  }
  std::string Read(std::string_view name) const { return ReadBytes(*this / name); }
  bool Exists(std::string_view name) const {
    std::error_code ignored;
    return std::filesystem::exists(*this / name, ignored);
  }

 private:
  // Symbolic links are left alone: their targets may lie outside.
  static void RestoreOwnerRights(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(dir, ignored), end; it != end; it.increment(ignored)) {
      const fs::file_status status = it->symlink_status(ignored);
      if (fs::is_directory(status)) {
        RestoreOwnerRights(it->path());
      } else if (!fs::is_symlink(status)) {
        fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
      }
    }
  }

  std::string m_path;
};

}  // namespace lw::testing
