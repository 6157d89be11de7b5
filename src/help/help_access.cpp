#include "help/help_access.h"

#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace lw {

std::string TopicAnchor(int topic) { return "topic-" + std::to_string(topic); }

std::string HelpFilePath(std::string_view programDir) { return JoinPath(programDir, HelpFileName); }

std::vector<std::string> HelpFileCandidates(std::string_view programDir) {
  std::string installed = JoinPath(programDir, "../share/linewright/");
  installed += HelpFileName;
  return {HelpFilePath(programDir), std::move(installed)};
}

std::string ChooseHelpFile(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& exists) {
  for (const std::string& candidate : candidates) {
    if (exists(candidate)) return candidate;
  }
  return candidates.empty() ? std::string() : candidates.front();
}

void HelpAccess::HelpInit(HelpViewer* viewer, std::string_view programDir) {
  m_viewer = viewer;
  m_helpFile =
      ChooseHelpFile(HelpFileCandidates(programDir), [](const std::string& path) { return IsRegularFile(path); });
}

Status HelpAccess::CheckReady() const {
  if (m_viewer == nullptr) return Error{"cannot show help", "", "help is not set up"};
  struct stat info {};
  if (::stat(m_helpFile.c_str(), &info) != 0) {
    if (errno != ENOENT) return SystemError("cannot show help", m_helpFile);
    return Error{"cannot show help", m_helpFile, "the help file is missing"};
  }
  if (!S_ISREG(info.st_mode)) return Error{"cannot show help", m_helpFile, "the help file is not a regular file"};
  return {};
}

Status HelpAccess::HelpContents() {
  if (Status ready = CheckReady(); !ready) return ready;
  return m_viewer->ShowContents(m_helpFile);
}

Status HelpAccess::HelpContext(int topic) {
  if (Status ready = CheckReady(); !ready) return ready;
  return m_viewer->ShowTopic(m_helpFile, TopicAnchor(topic));
}

void HelpAccess::HelpQuit() {
  if (m_viewer != nullptr) m_viewer->Close();
}

}  // namespace lw
