#pragma once

// PageOutput: where the print engine sends finished pages (a printer queue, a
// PDF file), and PageCopier: where a shown page goes as a picture (the
// clipboard). Implementations are in components/qt_outputs.h; tests record.

#include <string>
#include <vector>

#include "common/result.h"
#include "components/held_page.h"

namespace lw {

enum class Orientation { Portrait, Landscape };

class PageOutput {
 public:
  virtual ~PageOutput() = default;
  // Paper: the paper the output prints on, in twips, as oriented.
  virtual PaperSize Paper(Orientation orientation) const = 0;
  // Begin opens one document (a print job, a file). On failure nothing of it exists.
  virtual Status Begin(const std::string& documentName, Orientation orientation) = 0;
  // Page adds one page, painted from its items; fonts is the document's font table.
  virtual Status Page(const HeldPage& page, const std::vector<FontSpec>& fonts) = 0;
  // End finishes the document: the job is submitted, the file put in place.
  virtual Status End() = 0;
  // Abandon drops a begun document: no job is submitted, no file is left.
  virtual void Abandon() = 0;
};

class PageCopier {
 public:
  virtual ~PageCopier() = default;
  virtual Status Copy(const HeldPage& page, const std::vector<FontSpec>& fonts, PaperSize paper) = 0;
};

}  // namespace lw
