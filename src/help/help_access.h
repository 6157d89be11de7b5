#pragma once

// Help access: the help document next to the program, its topics, and the
// three requests the program makes (contents, one topic, close).
//
// The document is an HTML file, kavro.html, with one anchor per topic number
// ("topic-40"). It lies in the program's directory (the build tree, a portable
// copy) or, for an installed program, in <programDir>/../share/linewright.
// Showing it is the job of a
// HelpViewer that the window layer supplies; this model only decides which
// file and anchor a request means and refuses requests it cannot serve. A
// failed request changes nothing else: help stays initialised and later
// requests are tried afresh.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace lw {

// Topic numbers of the help key and the menu items.
inline constexpr int HelpTopicMainWindow = 40;        // main window (any control)
inline constexpr int HelpTopicHelpMenu = 220;         // "Help (F1)" menu item
inline constexpr int HelpTopicExitMenu = 230;         // "E&xit" menu item
inline constexpr int HelpTopicPreviewWindow = 4333;   // print preview window
inline constexpr int HelpTopicProgressWindow = 4343;  // progress window
inline constexpr int HelpTopicFontPicker = 4353;      // font picker
inline constexpr int HelpTopicPrinterSetup = 4373;    // Printer Setup window
// The "Formatting Options" frame and its style options, one topic each.
inline constexpr int HelpTopicFormattingOptions = 4363;  // the frame, and the project style file
inline constexpr int HelpTopicIndentCase = 4364;         // "Indent Case under Select"
inline constexpr int HelpTopicContinuationIndent = 4365; // "Continuation Indent:"
inline constexpr int HelpTopicDirectivesColumn1 = 4366;  // "Compiler Directives in Column 1"
inline constexpr int HelpTopicCommentColumn = 4367;      // "Comment Column:"

inline constexpr std::string_view HelpFileName = "kavro.html";

// TopicAnchor: the anchor of a topic in the help document, e.g. "topic-40".
std::string TopicAnchor(int topic);

// HelpFilePath: programDir, one "/" unless it already ends with one, and the
// help file name.
std::string HelpFilePath(std::string_view programDir);

// HelpFileCandidates: the places where the help document is looked for, in
// order: HelpFilePath(programDir), then programDir + "/../share/linewright/"
// and the help file name (the data directory of an installed program).
std::vector<std::string> HelpFileCandidates(std::string_view programDir);

// ChooseHelpFile: the first of candidates for which exists is true; when none
// is, the first one, so that a message about the missing file names where it
// was looked for first. Empty candidates give an empty path. Pure.
std::string ChooseHelpFile(const std::vector<std::string>& candidates,
                           const std::function<bool(const std::string&)>& exists);

// HelpViewer shows the help document; implemented by the window layer (and
// by fakes in tests). Its answers are Status so that a viewer that cannot
// start can say why.
class HelpViewer {
 public:
  virtual ~HelpViewer() = default;
  virtual Status ShowTopic(const std::string& file, const std::string& anchor) = 0;
  virtual Status ShowContents(const std::string& file) = 0;
  // Close closes the viewer's window if it is open; nothing otherwise.
  virtual void Close() = 0;
};

class HelpAccess {
 public:
  // HelpInit remembers the viewer (not owned; it must outlive the requests)
  // and fixes the help file path for the rest of the run: the first of
  // HelpFileCandidates(programDir) that is a regular file now, else the one
  // in programDir.
  void HelpInit(HelpViewer* viewer, std::string_view programDir);

  // HelpContents shows the document's contents.
  Status HelpContents();
  // HelpContext shows one topic.
  Status HelpContext(int topic);
  // HelpQuit closes the viewer's window; the program no longer needs help.
  void HelpQuit();

  bool initialised() const { return m_viewer != nullptr; }
  const std::string& helpFile() const { return m_helpFile; }

 private:
  Status CheckReady() const;

  HelpViewer* m_viewer = nullptr;
  std::string m_helpFile;
};

}  // namespace lw
