#include "components/header_fields.h"

#include <vector>

#include "common/text.h"

namespace lw {
namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";  // U+2026
constexpr std::size_t Left = 0;
constexpr std::size_t Centre = 1;
constexpr std::size_t Right = 2;

// CharacterEnds: the byte offset after each character of text (a stray byte
// counts as one character).
std::vector<std::size_t> CharacterEnds(std::string_view text) {
  std::vector<std::size_t> ends;
  for (std::size_t i = 0; i < text.size();) {
    char32_t ignored = 0;
    DecodeUtf8(text, i, ignored);
    ends.push_back(i);
  }
  return ends;
}

class Fitter {
 public:
  Fitter(const std::array<std::string, 3>& texts, double room, const std::function<double(std::string_view)>& measure)
      : m_room(room), m_measure(measure), m_gap(measure("  ")) {
    for (std::size_t i = 0; i < 3; ++i) Set(i, texts[i]);
  }

  bool Fits() const { return Needed() <= m_room + 0.01; }

  // ShortenFolder leaves out the first folders of the left field's folder
  // part, as few as fit (all of them at most).
  void ShortenFolder() {
    const std::string text = m_fields[Left].text;
    const std::size_t last = text.find_last_of("\\/");
    if (last == std::string::npos || last == 0) return;
    // Where the folders after the first, second, ... begin: after a separator.
    std::vector<std::size_t> starts;
    for (std::size_t i = text.find_first_of("\\/"); i < last; i = text.find_first_of("\\/", i + 1)) {
      starts.push_back(i);
    }
    starts.push_back(last);
    const auto candidate = [&](std::size_t dropped) { return std::string(Ellipsis) + text.substr(starts[dropped]); };
    // The fewest folders dropped that fit: fitting grows with dropped.
    std::size_t low = 0;
    std::size_t high = starts.size() - 1;
    if (!FitsWith(Left, candidate(high))) {
      Set(Left, candidate(high));
      return;
    }
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (FitsWith(Left, candidate(middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    Set(Left, candidate(low));
  }

  // ShortenEnd keeps as much of field i's start as fits, then an ellipsis.
  void ShortenEnd(std::size_t i) {
    const std::string text = m_fields[i].text;
    if (text.empty() || text == Ellipsis) return;
    const std::vector<std::size_t> ends = CharacterEnds(text);
    const auto candidate = [&](std::size_t kept) {
      const std::string_view start = StripTrailing(std::string_view(text).substr(0, kept == 0 ? 0 : ends[kept - 1]), " ");
      return std::string(start) + std::string(Ellipsis);
    };
    // The most characters kept that fit: fitting shrinks as kept grows.
    std::size_t low = 0;
    std::size_t high = ends.size() - 1;
    if (!FitsWith(i, candidate(0))) {
      Set(i, candidate(0));
      return;
    }
    while (low < high) {
      const std::size_t middle = (low + high + 1) / 2;
      if (FitsWith(i, candidate(middle))) {
        low = middle;
      } else {
        high = middle - 1;
      }
    }
    Set(i, candidate(low));
  }

  void Drop(std::size_t i) { Set(i, ""); }

  HeaderFields Place(double left, double right) {
    HeaderField& l = m_fields[Left];
    HeaderField& c = m_fields[Centre];
    HeaderField& r = m_fields[Right];
    l.x = left;
    r.x = right - r.width;
    const double after = l.text.empty() ? left : left + l.width + m_gap;
    const double before = r.text.empty() ? right : right - r.width - m_gap;
    c.x = (left + right - c.width) / 2;
    if (c.x < after || c.x + c.width > before) c.x = (after + before - c.width) / 2;
    return m_fields;
  }

 private:
  void Set(std::size_t i, std::string text) {
    m_fields[i].width = text.empty() ? 0 : m_measure(text);
    m_fields[i].text = std::move(text);
  }

  double Needed() const {
    double needed = 0;
    int count = 0;
    for (const HeaderField& field : m_fields) {
      if (field.text.empty()) continue;
      needed += field.width;
      ++count;
    }
    return count > 1 ? needed + m_gap * (count - 1) : needed;
  }

  bool FitsWith(std::size_t i, const std::string& text) {
    Fitter trial = *this;
    trial.Set(i, text);
    return trial.Fits();
  }

  double m_room;
  const std::function<double(std::string_view)>& m_measure;
  double m_gap;
  HeaderFields m_fields;
};

// FitLine: the fields on one line; folder: the left field may lose its
// folder part first.
HeaderFields FitLine(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered, double left,
                     double right, const std::function<double(std::string_view)>& measure, bool folder) {
  Fitter fitter(texts, right - left, measure);
  // The order in which fields give way; the page number's field last.
  std::vector<std::size_t> order;
  for (std::size_t i : {Right, Centre, Left}) {
    if (!numbered[i]) order.push_back(i);
  }
  for (std::size_t i : {Right, Centre, Left}) {
    if (numbered[i]) order.push_back(i);
  }
  if (folder && !fitter.Fits() && !numbered[Left]) fitter.ShortenFolder();
  for (std::size_t i : order) {
    if (fitter.Fits()) break;
    fitter.ShortenEnd(i);
  }
  for (std::size_t i : order) {
    if (fitter.Fits()) break;
    fitter.Drop(i);
  }
  return fitter.Place(left, right);
}

}  // namespace

HeaderFields FitHeaderFields(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered,
                             double left, double right, const std::function<double(std::string_view)>& measure) {
  return FitLine(texts, numbered, left, right, measure, true);
}

HeaderLines FitHeaderLines(const std::array<std::string, 3>& texts, const std::array<bool, 3>& numbered, double left,
                           double right, const std::function<double(std::string_view)>& measure, HeaderSpread most) {
  const auto shortened = [](const HeaderFields& fields, const std::array<std::string, 3>& wanted) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (fields[i].text != wanted[i]) return true;
    }
    return false;
  };
  const auto add = [](HeaderLines& lines, const HeaderFields& fields, int line) {
    for (const HeaderField& field : fields) {
      if (field.text.empty()) continue;
      lines.fields.push_back(field);
      lines.fields.back().line = line;
    }
  };
  const bool splits = !texts[Left].empty() && !(texts[Centre].empty() && texts[Right].empty());
  const HeaderFields one = FitHeaderFields(texts, numbered, left, right, measure);
  if (!splits || most == HeaderSpread::OneLine || !shortened(one, texts)) {
    HeaderLines lines;
    add(lines, one, 0);
    lines.shortened = shortened(one, texts);
    return lines;
  }
  const std::array<std::string, 3> firstTexts{texts[Left], "", ""};
  const std::array<std::string, 3> secondTexts{texts[Centre], "", texts[Right]};
  const HeaderFields first = FitLine(firstTexts, {numbered[Left], false, false}, left, right, measure, true);
  const HeaderFields second = FitLine(secondTexts, {numbered[Centre], false, numbered[Right]}, left, right, measure, false);
  const bool twoShortened = shortened(first, firstTexts) || shortened(second, secondTexts);
  if (most == HeaderSpread::TwoLines || !twoShortened) {
    HeaderLines lines;
    lines.lines = 2;
    add(lines, first, 0);
    add(lines, second, 1);
    lines.shortened = twoShortened;
    return lines;
  }
  // Stacked: each field's words fill lines of their own, the left and
  // centre fields' from the left margin, the right field's to the right one.
  HeaderLines lines;
  lines.lines = 0;
  for (std::size_t i : {Left, Centre, Right}) {
    std::string_view rest = texts[i];
    while (!rest.empty()) {
      std::string line;
      while (!rest.empty()) {
        const std::size_t blank = rest.find(' ', 1);
        const std::string_view word = rest.substr(0, blank);
        const std::string longer = line + std::string(word);
        if (!line.empty() && measure(longer) > right - left + 0.01) break;
        line = longer;
        rest.remove_prefix(word.size());
      }
      rest = StripLeading(rest, " ");
      line = std::string(Trim(line, " "));
      std::array<std::string, 3> alone{};
      std::array<bool, 3> number{};
      const std::size_t at = i == Right ? Right : Left;
      alone[at] = line;
      number[at] = numbered[i];
      const HeaderFields fitted = FitLine(alone, number, left, right, measure, i == Left);
      lines.shortened = lines.shortened || shortened(fitted, alone);
      add(lines, fitted, lines.lines);
      ++lines.lines;
    }
  }
  return lines;
}

}  // namespace lw
