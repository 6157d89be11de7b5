#pragma once

// RecordingHelpViewer: a HelpViewer for tests. It records the anchors asked
// for ("contents" for the contents) and how often it was closed.

#include <string>
#include <vector>

#include "help/help_access.h"

namespace lw::testing {

class RecordingHelpViewer : public HelpViewer {
 public:
  Status ShowTopic(const std::string&, const std::string& anchor) override {
    shown.push_back(anchor);
    return {};
  }
  Status ShowContents(const std::string&) override {
    shown.push_back("contents");
    return {};
  }
  void Close() override { ++closed; }

  std::vector<std::string> shown;
  int closed = 0;
};

}  // namespace lw::testing
