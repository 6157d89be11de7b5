#pragma once

// LineRenderer prints the lines of one source file through the print engine.
//
// Each line keeps its indentation with a hanging indent: its first printed
// line starts where its text starts (the width of its leading blanks in the
// code font; leading tabs count as the blanks to the next multiple of four
// columns), continuation lines 770 twips further right, but never right of
// the middle of the text width, so that every continuation line is at least
// half as wide as the page's text. When even the first line of a wrapping
// line would be narrower than that, it moves left to the middle, but never
// to or left of the less indented line above that it is part of (a blank
// right of it); the lines after it at its indentation or deeper move by as
// much, until a less indented line, so that indents keep their order; and
// when the line that moves is within LookAhead of the first line at its
// indentation in its block, the lines before it there move with it. A
// line that prints left of its indentation has a mark in the left margin
// that says by how many columns (ShiftMark), left of its line number. A
// line that wraps onto more than one printed line (its measured height over
// 1.5 line heights) is marked with a bracket in the right margin on each
// page it covers and, when it would pass the body's bottom, starts a new
// page so that it stays together (unless it is taller than a page). A
// declaration's first line never ends a page: with the KeptLines after it
// it moves to the next page (unless they take more than half a page). The
// comment part (from SplitCodeLine) follows the code after a tab, in bold
// and/or italic as chosen; procedure declarations (procedure_index.h) print
// bold, each of their lines. With line numbers asked for, each line's
// number in the file stands right-aligned in the left margin on its first
// printed line, in the code font at LineNumberSize, and every line prints
// (a blank one may start a page); without them a blank line never starts a
// page.
//
// Form files: unless form definitions are asked for, the definition section
// at the top of a form file (from its first "Begin" line to the "End" that
// closes it, compared with letter case, and every line before) is left out.
// The other members with a definition section (classes, user controls,
// property pages, user documents, designers) leave it out the same way, by
// their first words in any letter case (a class writes BEGIN and END); a
// file of theirs that starts with anything but VERSION, Object lines, blank
// lines and then a BEGIN has no such section and prints whole.
// Modules (entries ending in "bas" or holding "module=") print every line.
//
// Lines are UTF-8 (decoded from the source's code page) without line ends.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/split_code_line.h"
#include "options/listing_options.h"
#include "print/procedure_index.h"
#include "project/project_reader.h"

namespace lw {

class PrintEngine;

inline constexpr int HangingIndent = 770;
// TabColumns: the columns a leading tab reaches to the next multiple of.
inline constexpr std::size_t TabColumns = 4;

// LineNumberSize: the point size of line numbers (and shift marks) beside
// code of codeSize.
double LineNumberSize(int codeSize);

// ShiftMark: the margin's mark of a line printed columns left of its
// indentation: "\u00AB" and the number ("\u00AB3").
std::string ShiftMark(int columns);

// ExpandLeadingTabs: line with the tabs among its leading blanks turned into
// blanks up to the next multiple of TabColumns columns (kept in buffer when
// anything changes).
std::string_view ExpandLeadingTabs(std::string_view line, std::string& buffer);

// IsModuleEntry: the entry names a code module.
bool IsModuleEntry(std::string_view entry);

// DefinitionSection: what a listing leaves out at the top of a file.
enum class DefinitionSection {
  Printed,        // nothing: a module, or form definitions asked for
  FormOmitted,    // a form's section
  MemberOmitted,  // the section of a class, user control, property page, user document or designer
};

// DefinitionSectionOf: the rule for entry's file, with form definitions
// asked for or not.
DefinitionSection DefinitionSectionOf(std::string_view entry, bool formDefinitions);

// WrapBracketPoints: the Polyline points of the bracket beside a wrapped
// line whose paragraph spans top to bottom and ends at right, all in the
// right margin: from just right of the edge at the top out, down, and back.
std::vector<int> WrapBracketPoints(int right, int top, int bottom);

// KeptLines: how many lines after a declaration stay on its page with it.
inline constexpr std::size_t KeptLines = 2;
// LookAhead: how many of the lines after it RenderLine is given, at most:
// KeptLines, and a deep block's lines that decide where it prints.
inline constexpr std::size_t LookAhead = 32;

class LineRenderer {
 public:
  // index (may be null) gets every declaration with the page it printed on.
  LineRenderer(PrintEngine& engine, const ListingOptions& options, DefinitionSection section, ProcedureIndex* index);

  // RenderLine prints line; following are the lines after it in the file
  // (as many as are known, LookAhead are enough), which a declaration keeps
  // on its page and which tell whether a deep block moves.
  void RenderLine(std::string_view line, std::span<const std::string> following = {});

 private:
  PrintEngine& m_engine;
  const ListingOptions& m_options;
  ProcedureIndex* m_index;
  // Omitting: a line of the definition section, left out (counted only).
  bool Omitting(std::string_view trimmed);

  DefinitionSection m_section;
  bool m_omitting;
  bool m_begun = false;  // the section's first BEGIN has been seen
  int m_depth = 0;
  int m_lineNumber = 0;    // of the line being rendered, counting every line of the file
  // IndentAt: where a line of leading blanks lead (twips) prints when it
  // need not move: as the line above at the same indentation, or shifted
  // as the less indented line it is part of. Drops deeper lines' places.
  int IndentAt(int lead);
  // OuterAt: where the less indented line above that a line of lead is part
  // of printed; -1 when none.
  int OuterAt(int lead) const;
  void KeepIndent(int lead, int at);
  // The places of the lines above that later lines are part of, from the
  // least indented: leading blanks and where they printed (twips).
  struct PrintedIndent {
    int lead;
    int at;
  };
  std::vector<PrintedIndent> m_indents;
  std::string m_expanded;  // the line with its leading tabs expanded
  CodeLine m_split;
  std::string m_comment;
  DeclarationReader m_declarations;
  int m_declarationPage = 0;  // where the last declaration started
  int m_declarationTop = 0;
  std::string m_followingExpanded;  // buffers of the following lines' measures
  CodeLine m_followingSplit;
  std::string m_followingText;
  // FollowingLead: a following line's leading blanks (twips, not bold) and,
  // in trimmed, its text after them (valid until the next call).
  int FollowingLead(const std::string& line, std::string_view& trimmed);
  // FollowingHeightAt: the printed height of trimmed (not bold), its first
  // line at first, the others at left (twips from the margin).
  int FollowingHeightAt(std::string_view trimmed, int first, int left);
  // FollowingHeight: the printed height of following together.
  int FollowingHeight(std::span<const std::string> following);
  // LevelMoves: a line of following at lead (before a less indented one)
  // wraps when printed at at, so that it will move (MovedIndent).
  bool LevelMoves(int lead, int at, int narrowest, int lineHeight, std::span<const std::string> following);
  // MovedIndent: where a line of lead at at moves when it wraps too deep:
  // to the middle, but a blank right of the less indented line above.
  int MovedIndent(int lead, int at, int narrowest);
};

}  // namespace lw
