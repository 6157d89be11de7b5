#include "project/names_code_page.h"

#include <string_view>

#include "platform/code_page.h"
#include "platform/code_page_guess.h"
#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "project/project_group.h"

namespace lw {
namespace {

// AddFileSample adds the sample of the file at path (AddSampleLine) to
// sample; a file that cannot be read adds what was read of it.
void AddFileSample(const std::string& path, std::string& sample) {
  LineReader reader;
  if (!reader.Open(path)) return;
  std::string_view line;
  while (sample.size() < CodePageSampleSize && reader.Next(line)) AddSampleLine(sample, line);
}

int Detected(std::string_view sample, bool* undecided) {
  const int detected = DetectedCodePage(sample);
  if (undecided != nullptr) *undecided = detected == 0;
  return detected != 0 ? detected : DefaultCodePage;
}

}  // namespace

int NamesCodePage(int chosen, const std::string& path, bool* undecided) {
  if (undecided != nullptr) *undecided = false;
  if (chosen != AutoCodePage) return chosen;
  std::string sample;
  AddFileSample(path, sample);
  if (!IsProjectGroup(path)) return Detected(sample, undecided);
  auto projects = ReadGroup(path);
  if (!projects) return Detected(sample, undecided);
  FolderNames names(Detected(sample, nullptr));
  const std::string folder = GroupFolder(path);
  for (const std::string& listed : projects.value()) {
    if (auto project = GroupProjectPath(folder, listed, &names)) AddFileSample(project.value(), sample);
  }
  return Detected(sample, undecided);
}

}  // namespace lw
