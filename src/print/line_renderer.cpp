#include "print/line_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "components/print_engine.h"

namespace lw {
namespace {

constexpr double WrapThreshold = 1.5;  // line heights
constexpr int BracketGap = 40;         // right of the paragraph's right edge: its ticks' inner ends
constexpr int BracketOffset = 140;     // its upright

}  // namespace

double LineNumberSize(int codeSize) { return std::max(1.0, std::round(codeSize * 0.8)); }

std::string ShiftMark(int columns) { return "\u00AB" + std::to_string(columns); }

std::string_view ExpandLeadingTabs(std::string_view line, std::string& buffer) {
  const std::size_t lead = line.find_first_not_of(" \t");
  const std::string_view indentation = line.substr(0, lead);
  if (indentation.find('\t') == std::string_view::npos) return line;
  std::size_t columns = 0;
  for (char c : indentation) columns = c == '\t' ? (columns / TabColumns + 1) * TabColumns : columns + 1;
  buffer.assign(columns, ' ');
  if (lead != std::string_view::npos) buffer.append(line.substr(lead));
  return buffer;
}

bool IsModuleEntry(std::string_view entry) {
  return entry.ends_with("bas") || entry.find("module=") != std::string_view::npos;
}

DefinitionSection DefinitionSectionOf(std::string_view entry, bool formDefinitions) {
  if (formDefinitions || IsModuleEntry(entry)) return DefinitionSection::Printed;
  auto listed = ListedFileName(entry);
  return listed && !EndsWithIgnoreCase(listed.value(), ".frm") ? DefinitionSection::MemberOmitted
                                                                : DefinitionSection::FormOmitted;
}

std::vector<int> WrapBracketPoints(int right, int top, int bottom) {
  const int inner = right + BracketGap;
  const int outer = right + BracketOffset;
  return {inner, top, outer, top, outer, bottom, inner, bottom};
}

LineRenderer::LineRenderer(PrintEngine& engine, const ListingOptions& options, DefinitionSection section,
                           ProcedureIndex* index)
    : m_engine(engine),
      m_options(options),
      m_index(index),
      m_section(section),
      m_omitting(section != DefinitionSection::Printed) {}

bool LineRenderer::Omitting(std::string_view trimmed) {
  if (!m_omitting) return false;
  if (m_section == DefinitionSection::FormOmitted) {
    // The form's rule: the End that closes the first Begin is the last line
    // left out.
    if (trimmed.starts_with("Begin")) {
      ++m_depth;
    } else if (trimmed.starts_with("End")) {
      --m_depth;
      if (m_depth == 0) m_omitting = false;
    }
    return true;
  }
  const std::string word = ToUpperAscii(trimmed.substr(0, trimmed.find_first_of(" \t")));
  if (word == "BEGIN" || word == "BEGINPROPERTY") {
    m_begun = true;
    ++m_depth;
  } else if (word == "END" || word == "ENDPROPERTY") {
    if (--m_depth <= 0) m_omitting = false;
  } else if (!m_begun && !trimmed.empty() && word != "VERSION" && word != "OBJECT") {
    // Code from the start: there is no definition section.
    m_omitting = false;
    return false;
  }
  return true;
}

int LineRenderer::IndentAt(int lead) {
  while (!m_indents.empty() && m_indents.back().lead > lead) m_indents.pop_back();
  if (m_indents.empty()) return lead;
  const PrintedIndent& above = m_indents.back();
  return above.lead == lead ? above.at : lead - (above.lead - above.at);
}

int LineRenderer::OuterAt(int lead) const {
  for (auto it = m_indents.rbegin(); it != m_indents.rend(); ++it) {
    if (it->lead < lead) return it->at;
  }
  return -1;
}

int LineRenderer::MovedIndent(int lead, int at, int narrowest) {
  const int outer = OuterAt(lead);
  m_engine.MeasureText(" ");
  return std::min(at, outer < 0 ? narrowest : std::max(narrowest, outer + m_engine.TextWidth()));
}

void LineRenderer::KeepIndent(int lead, int at) {
  if (!m_indents.empty() && m_indents.back().lead == lead) {
    m_indents.back().at = at;
  } else {
    m_indents.push_back(PrintedIndent{lead, at});
  }
}

int LineRenderer::FollowingLead(const std::string& line, std::string_view& trimmed) {
  const std::string_view full = StripTrailing(ExpandLeadingTabs(line, m_followingExpanded), " ");
  trimmed = StripLeading(full, " ");
  bool& bold = m_engine.Settings().fontBold;
  const bool wasBold = bold;
  bold = false;
  m_engine.MeasureText(full);
  const int fullWidth = m_engine.TextWidth();
  m_engine.MeasureText(trimmed);
  bold = wasBold;
  return fullWidth - m_engine.TextWidth();
}

int LineRenderer::FollowingHeightAt(std::string_view trimmed, int first, int left) {
  EngineSettings& settings = m_engine.Settings();
  const int indentLeft = settings.indentLeft;
  const int indentFirst = settings.indentFirst;
  const bool bold = settings.fontBold;
  settings.fontBold = false;
  settings.indentLeft = left;
  settings.indentFirst = first - left;
  SplitCodeLine(trimmed, m_followingSplit);
  m_followingText.assign(m_followingSplit.code);
  if (!m_followingSplit.code.empty() && !m_followingSplit.comment.empty()) m_followingText += '\t';
  m_followingText += m_followingSplit.comment;
  m_engine.MeasureParagraph(m_followingText);
  const int height = std::max(m_engine.ParaBottom() - m_engine.ParaTop(), m_engine.TextHeight());
  settings.indentLeft = indentLeft;
  settings.indentFirst = indentFirst;
  settings.fontBold = bold;
  return height;
}

int LineRenderer::FollowingHeight(std::span<const std::string> following) {
  const EngineSettings& settings = m_engine.Settings();
  const int middle = (m_engine.PaperWidth() - settings.marginLeft - settings.marginRight) / 2;
  int height = 0;
  for (const std::string& line : following) {
    std::string_view trimmed;
    const int lead = FollowingLead(line, trimmed);
    height += FollowingHeightAt(trimmed, lead, std::min(lead + HangingIndent, middle));
  }
  return height;
}

bool LineRenderer::LevelMoves(int lead, int at, int narrowest, int lineHeight, std::span<const std::string> following) {
  if (lineHeight == 0) return false;
  for (const std::string& line : following) {
    std::string_view trimmed;
    const int next = FollowingLead(line, trimmed);
    if (trimmed.empty() || next > lead) continue;
    if (next < lead) return false;  // the block ends
    const int height = FollowingHeightAt(trimmed, at, std::min(at + HangingIndent, std::max(narrowest, at)));
    if (height / static_cast<double>(lineHeight) > WrapThreshold) return true;
  }
  return false;
}

void LineRenderer::RenderLine(std::string_view line, std::span<const std::string> following) {
  ++m_lineNumber;
  // Blanks only are indentation; leading tabs first become the blanks up to
  // the next multiple of four columns, as Visual Basic shows them.
  const std::string_view full = StripTrailing(ExpandLeadingTabs(line, m_expanded), " ");
  const std::string_view trimmed = StripLeading(full, " ");

  // Lines of the definition section are only counted, never printed.
  if (Omitting(trimmed)) return;

  EngineSettings& settings = m_engine.Settings();
  m_engine.MeasureText(full);
  const int fullWidth = m_engine.TextWidth();
  m_engine.MeasureText(trimmed);
  const int textWidth = m_engine.TextWidth();
  const int lead = fullWidth - textWidth;
  // Continuation lines are never narrower than half the text width, however
  // deep the indentation: beyond that they would hold a few characters each.
  const int textArea = m_engine.PaperWidth() - settings.marginLeft - settings.marginRight;
  const int narrowest = textArea / 2;
  int at = trimmed.empty() ? 0 : IndentAt(lead);
  const int lineHeight = m_engine.TextHeight();
  // The first line of its indentation in its block, too deep for a line
  // that wraps: when one of the block's lines ahead at that indentation
  // wraps, they all move as it will, from this one on, so that they print
  // at one column.
  if (!trimmed.empty() && (m_indents.empty() || m_indents.back().lead != lead) && textArea - at < narrowest &&
      LevelMoves(lead, at, narrowest, lineHeight, following)) {
    at = MovedIndent(lead, at, narrowest);
  }
  settings.indentLeft = std::min(at + HangingIndent, std::max(narrowest, at));
  settings.indentFirst = at - settings.indentLeft;

  const auto declared = CollectIndexEntry(m_engine, m_declarations, trimmed);
  // Measured before this line's pieces are pending, which a measure includes.
  const int followingHeight = m_declarations.Starts() ? FollowingHeight(following.first(std::min(following.size(), KeptLines))) : 0;
  SplitCodeLine(trimmed, m_split);
  m_comment.clear();
  if (!m_split.code.empty() && !m_split.comment.empty()) m_comment += '\t';
  m_comment += m_split.comment;
  // A declaration's keywords stay with its name: a wrap breaks after its
  // "(" or between its parameters.
  if (m_declarations.Starts()) settings.keepTogether = std::min(DeclarationHeadSize(trimmed), m_split.code.size());
  m_engine.Text(m_split.code);
  settings.keepTogether = 0;
  if (m_options.italComments) settings.fontItalic = true;
  if (m_options.boldComments) settings.fontBold = true;
  // The wrap test measures the line as it prints (code, tab, comment in
  // its style), so the bracket marks exactly the lines that wrap.
  m_engine.MeasureParagraph(m_comment);
  if (lineHeight != 0 && std::abs(m_engine.ParaTop() - m_engine.ParaBottom()) / static_cast<double>(lineHeight) >
                             WrapThreshold) {
    if (textArea - at < narrowest) {
      // Even the first line would be narrower: it starts at the middle, but
      // right of the less indented line it is part of, and the lines after
      // it at its indentation or deeper keep the same shift.
      at = MovedIndent(lead, at, narrowest);
      settings.indentLeft = std::min(at + HangingIndent, std::max(narrowest, at));
      settings.indentFirst = at - settings.indentLeft;
      m_engine.MeasureParagraph(m_comment);
    }
    if (m_engine.ParaBottom() > m_engine.BodyBottom()) {
      m_engine.NewPage();
    }
    // The engine draws the bracket on each page the line covers (one, unless
    // the line is taller than a page).
    settings.wrapMark = WrapBracketPoints;
  }
  if (!trimmed.empty()) KeepIndent(lead, at);
  m_engine.MeasureParagraph(m_comment);
  if (m_declarations.Starts()) {
    // A declaration keeps the lines after it on its page: never the last
    // line of a page (unless it and they take half a page).
    const int bottom = m_engine.BodyBottom();
    const int block = m_engine.ParaBottom() - m_engine.ParaTop() + followingHeight;
    if (m_engine.ParaBottom() + followingHeight > bottom && block <= (bottom - settings.marginTop) / 2) {
      m_engine.NewPage();
      m_engine.MeasureParagraph(m_comment);
    }
  }
  const int measuredPage = m_engine.CurrentPage();
  const int measuredTop = m_engine.ParaTop();
  // A line moved left of its indentation says by how many columns, left of
  // its number.
  if (!trimmed.empty() && at < lead) {
    m_engine.MeasureText(" ");
    const int blank = std::max(1, m_engine.TextWidth());
    settings.marginLabel = ShiftMark((lead - at + blank / 2) / blank);
  }
  if (m_options.lineNumbers) {
    if (!settings.marginLabel.empty()) settings.marginLabel += ' ';
    settings.marginLabel += std::to_string(m_lineNumber);
  }
  if (!settings.marginLabel.empty()) settings.marginLabelSize = LineNumberSize(m_options.codeSize);
  m_engine.Paragraph(m_comment);
  // The page the declaration was printed on: read after any page break; its
  // place there, unless the engine broke the page itself (then its top).
  if (m_declarations.Starts()) {
    m_declarationPage = m_engine.CurrentPage();
    m_declarationTop = m_declarationPage == measuredPage ? measuredTop : 0;
  }
  if (declared && m_index != nullptr) m_index->Add(*declared, m_declarationPage, m_declarationTop);

  settings.fontBold = false;
  settings.fontItalic = false;
  settings.indentLeft = 0;
  settings.wrapMark = nullptr;
  settings.marginLabel.clear();
}

}  // namespace lw
