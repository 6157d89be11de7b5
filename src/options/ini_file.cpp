#include "options/ini_file.h"

#include "platform/profile.h"

namespace lw {

std::string ReadIni(std::string_view section, std::string_view key, std::string_view fallback,
                    const std::string& file) {
  return GetPrivateProfileString(section, key, fallback, file);
}

Status WriteIni(std::string_view section, std::string_view key, std::string_view value, const std::string& file) {
  return WritePrivateProfileString(section, key, value, file);
}

std::string AddBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
  return out;
}

}  // namespace lw
