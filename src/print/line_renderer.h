#pragma once

// LineRenderer prints the lines of one source file through the print engine.
//
// Each line keeps its indentation with a hanging indent: its first printed
// line starts where its text starts (the width of its leading blanks in the
// code font), continuation lines 770 twips further right. A line that wraps
// onto more than one printed line (its measured height over 1.5 line
// heights) is marked with a bracket in the right margin and, when it would
// pass the bottom margin, starts a new page so that it stays together. The
// comment part (from SplitCodeLine) follows the code after a tab, in bold
// and/or italic as chosen; Sub and Function declarations print bold.
//
// Form files: unless form definitions are asked for, the definition section
// at the top of a form file (from its first "Begin" line to the "End" that
// closes it, compared with letter case, and every line before) is left out.
// Modules (entries ending in "bas" or holding "module=") print every line.
//
// Lines are UTF-8 (decoded from the source's code page) without line ends.

#include <string>
#include <string_view>

#include "format/split_code_line.h"
#include "options/listing_options.h"
#include "print/procedure_index.h"
#include "project/project_reader.h"

namespace lw {

class PrintEngine;

inline constexpr int HangingIndent = 770;

// IsModuleEntry: the entry names a code module.
bool IsModuleEntry(std::string_view entry);

// WrapBracketPoints: the Polyline text of the bracket beside a wrapped line
// whose paragraph spans top to bottom and ends at right.
std::string WrapBracketPoints(int right, int top, int bottom);

class LineRenderer {
 public:
  // index is filled when the options ask for an index (it may be null otherwise).
  LineRenderer(PrintEngine& engine, const ListingOptions& options, bool omitFormDefinitions, ProcedureIndex* index);

  void RenderLine(std::string_view line);

 private:
  PrintEngine& m_engine;
  const ListingOptions& m_options;
  ProcedureIndex* m_index;
  bool m_omitting;
  int m_depth = 0;
  CodeLine m_split;
  std::string m_comment;
};

}  // namespace lw
