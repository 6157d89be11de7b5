/*
 * Makes a uniquely named directory under the test framework's temporary path and deletes it when
 * the object goes out of scope. Names given to the methods are relative to it, and writing creates
 * the folders on the way.
 */
#pragma once

// TempDir: a fresh directory for one test, removed with everything in it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace lw::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "lw_format_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the writable buffer of a string.
    m_path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    EXPECT_FALSE(m_path.empty());
  }
  ~TempDir() {
    std::error_code ignored;
    // A test may have taken away the owner's rights, without which remove_all could not empty the
    // directory.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(*this / name).parent_path());
    std::ofstream out(*this / name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(*this / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(*this / name); }

 private:
  std::string m_path;
};

}  // namespace lw::testing
