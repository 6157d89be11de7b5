#include "options/options_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace lw {
namespace {

TEST(OptionsLocation, Resolve) {
  struct Case {
    const char* name;
    OptionsLocationInput input;
    const char* path;  // nullptr: an error
  } const cases[] = {
      {"--ini wins", {"my.ini", "/env.ini", "/opt/lw", true, "/xdg", "/home/u"}, "my.ini"},
      {"then the variable", {"", "/env.ini", "/opt/lw", true, "/xdg", "/home/u"}, "/env.ini"},
      {"then a writable program directory", {"", "", "/opt/lw", true, "/xdg", "/home/u"}, "/opt/lw/kavro.ini"},
      {"a program directory ending in /", {"", "", "/", true, "", ""}, "/kavro.ini"},
      {"then XDG_CONFIG_HOME", {"", "", "/usr/bin", false, "/xdg", "/home/u"}, "/xdg/linewright/kavro.ini"},
      {"XDG_CONFIG_HOME with a final /", {"", "", "/usr/bin", false, "/xdg/", "/home/u"}, "/xdg/linewright/kavro.ini"},
      {"a relative XDG_CONFIG_HOME is ignored",
       {"", "", "/usr/bin", false, "xdg", "/home/u"},
       "/home/u/.config/linewright/kavro.ini"},
      {"then the home directory", {"", "", "/usr/bin", false, "", "/home/u"}, "/home/u/.config/linewright/kavro.ini"},
      {"unknown program directory", {"", "", "", true, "", "/home/u"}, "/home/u/.config/linewright/kavro.ini"},
      {"nothing at all", {"", "", "/usr/bin", false, "", ""}, nullptr},
  };
  for (const Case& c : cases) {
    auto path = ResolveOptionsFilePath(c.input);
    if (c.path == nullptr) {
      EXPECT_FALSE(path.ok()) << c.name;
    } else {
      ASSERT_TRUE(path.ok()) << c.name << ": " << path.error().Message();
      EXPECT_EQ(path.value(), c.path) << c.name;
    }
  }
}

TEST(OptionsLocation, ProgramDirectoryHoldsThisTest) {
  auto dir = ProgramDirectory();
  ASSERT_TRUE(dir.ok()) << dir.error().Message();
  ASSERT_FALSE(dir.value().empty());
  EXPECT_EQ(dir.value().front(), '/');
  EXPECT_EQ(::access((dir.value() + "/options_test").c_str(), X_OK), 0) << dir.value();
}

// Restores one environment variable when it goes.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = ::getenv(name)) m_old = old, m_had = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      ::setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      ::unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(OptionsLocation, RealEnvironment) {
  {
    ScopedEnv env("LINEWRIGHT_INI", "/tmp/from-env.ini");
    EXPECT_EQ(OptionsFilePath("/tmp/explicit.ini").value(), "/tmp/explicit.ini");
    EXPECT_EQ(OptionsFilePath("").value(), "/tmp/from-env.ini");
  }
  ScopedEnv env("LINEWRIGHT_INI", nullptr);
  auto path = OptionsFilePath("");
  ASSERT_TRUE(path.ok()) << path.error().Message();
  EXPECT_EQ(path.value().substr(path.value().size() - 10), "/kavro.ini");
}

}  // namespace
}  // namespace lw
