// The program and its Qt module: what the module exports, a program that
// exports its own symbols as well, and modules of another build.

#include "cli/qt_module.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

using testing::CaptureOutput;
using testing::ShellQuoted;
using testing::TempDir;

using Outcome = testing::CommandOutcome;

// Exported: the names a shared object or program defines for others to
// bind to. Its dynamic symbol table may hold local ones too (the sanitizers
// keep some), which nm shows with a lower-case type other than u, v and w.
std::set<std::string> Exported(const std::string& file) {
  std::set<std::string> names;
  std::istringstream lines(CaptureOutput("nm -D --defined-only -P " + ShellQuoted(file) + " 2>/dev/null"));
  for (std::string name, type, rest; lines >> name >> type && std::getline(lines, rest);) {
    const char kind = type.empty() ? ' ' : type[0];
    if (std::isupper(static_cast<unsigned char>(kind)) || kind == 'u' || kind == 'v' || kind == 'w') names.insert(name);
  }
  return names;
}

class QtModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = fs::canonical(m_dir.path());
    fs::copy(fs::path(LW_EXAMPLES_DIR) / "vb4", m_root / "vb4", fs::copy_options::recursive);
  }

  // Run runs program in the copy's root with an absent options file. A
  // program whose module calls back into it spins until stopped: timeout
  // stops it (status 124) so that the test fails instead of waiting.
  Outcome Run(const std::string& program, const std::string& args) {
    return testing::RunCommand("env QT_QPA_PLATFORM=offscreen LINEWRIGHT_INI=" + ShellQuoted((m_root / "absent.ini").string()) +
                                   " timeout 120 " + ShellQuoted(program) + " " + args,
                               m_root);
  }

  // Installed: a copy of the program in PREFIX/bin with module in
  // PREFIX/lib/linewright, where an installed program takes its module from.
  fs::path Installed(const std::string& module) {
    const fs::path lib = m_root / "lib" / "linewright";
    fs::create_directories(m_root / "bin");
    fs::create_directories(lib);
    fs::copy_file(LW_LINEWRIGHT_BIN, m_root / "bin" / "linewright", fs::copy_options::overwrite_existing);
    fs::copy_file(module, lib / QtModuleName, fs::copy_options::overwrite_existing);
    return m_root / "bin" / "linewright";
  }

  std::string Vbp() const { return ShellQuoted((m_root / "vb4" / "OrderDesk.vbp").string()); }

  TempDir m_dir;
  fs::path m_root;
};

// Nothing in the module can bind to a name of the program, nor the program
// to one of the module's: it exports its entry points and nothing else.
TEST_F(QtModuleTest, TheModuleExportsItsEntryPointsOnly) {
  EXPECT_EQ(Exported(LW_QT_MODULE),
            (std::set<std::string>{"LinewrightModuleInterface", "LinewrightPrintCommand", "LinewrightRunDesktop"}));
}

// A program linked to export all its symbols (as builds for backtraces are)
// prints as the ordinary one does: the module runs its own code, never a
// function of the program's of the same name.
TEST_F(QtModuleTest, AProgramThatExportsItsSymbolsPrintsAsTheOrdinaryOne) {
  const std::set<std::string> exported = Exported(LW_RDYNAMIC_BIN);
  ASSERT_GT(exported.size(), 100u) << "the program exports nothing: the test would show nothing";
  for (const std::string program : {LW_LINEWRIGHT_BIN, LW_RDYNAMIC_BIN}) {
    SCOPED_TRACE(program);
    const fs::path out = m_root / fs::path(program).filename();
    const Outcome printed = Run(program, "print -o " + ShellQuoted(out.string()) + " " + Vbp());
    EXPECT_EQ(printed.code, 0) << printed.err;
    for (const char* pdf : {"MainFrm.frm.pdf", "Orders.bas.pdf", "Report.bas.pdf"}) EXPECT_TRUE(fs::exists(out / pdf)) << pdf;
  }
}

// A module of another build, even one of the same version, is refused
// before any of its entry points runs, by print and by the window alike
// (what crosses them may not be what it expects); the program's own module
// is taken.
TEST_F(QtModuleTest, AModuleOfAnotherBuildIsRefused) {
  struct Case {
    const char* module;
    std::string says;  // what the refusal shows of it
  };
  const std::vector<Case> cases = {
      {LW_STALE_MODULE, LINEWRIGHT_VERSION " (interface 1, request 8 bytes, stream 272, string 32)"},
      {LW_UNVERSIONED_MODULE, "of an unknown version"},
  };
  const std::string module = (m_root / "lib" / "linewright" / QtModuleName).string();
  const std::string out = ShellQuoted((m_root / "out").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const fs::path program = Installed(c.module);
    for (const std::string& args : {"print -o " + out + " " + Vbp(), Vbp()}) {
      SCOPED_TRACE(args);
      const Outcome refused = Run(program.string(), args);
      EXPECT_EQ(refused.code, 2);
      EXPECT_EQ(refused.err, "linewright: " + module + ": built for another version of linewright (module " + c.says +
                                 "; program " + QtModuleInterfaceText() + "); reinstall it\n");
      EXPECT_FALSE(fs::exists(m_root / "out"));
    }
  }
  const Outcome printed = Run(Installed(LW_QT_MODULE).string(), "print -o " + out + " " + Vbp());
  EXPECT_EQ(printed.code, 0) << printed.err;
  EXPECT_TRUE(fs::exists(m_root / "out" / "Orders.bas.pdf"));
}

}  // namespace
}  // namespace lw
