#pragma once

// FormattingOptionsFrame ("Frame3"): the "Formatting Options" of the main
// window: spaces to indent, continuation indent and comment column boxes, and
// the check boxes for Case inside Select and directives in column 1.
//
// It holds the user's style (what the options file keeps) and, while a
// project with a project style file is loaded, that file's values: a key the
// file sets shows the file's value in a disabled control, and a note names
// the file. The user's own value of such a key stays underneath, so that
// saving the options never writes the project's style into them.

#include <QGroupBox>
#include <string>
#include <vector>

#include "format/format_style.h"
#include "options/style_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace lw {

class TwipsLayout;

class FormattingOptionsFrame : public QGroupBox {
 public:
  // The frame places its controls with layout, which the window applies.
  FormattingOptionsFrame(QWidget* parent, TwipsLayout& layout);

  // ShowStyle shows the user's style (changing no option).
  void ShowStyle(const FormatStyle& user);
  // The user's style as the controls have edited it.
  const FormatStyle& userStyle() const { return m_user; }

  // SetProjectStyle: the project style file in force and the values it sets.
  // An unusable file (one that could not be read) sets none; the note says
  // it is not used.
  void SetProjectStyle(const std::string& file, const StyleValues& values, bool usable);
  void ClearProjectStyle();
  const std::string& projectFile() const { return m_projectFile; }

  // StyleInForce: the project style file's values over the user's.
  FormatStyle StyleInForce() const;

  // The controls in their keyboard order.
  std::vector<QWidget*> TabOrder() const;

 private:
  void Refresh();
  void Choose(StyleKey key, int value);

  FormatStyle m_user;
  StyleValues m_project;
  std::string m_projectFile;
  bool m_projectUsable = true;

  QComboBox* m_indent = nullptr;
  QComboBox* m_continuation = nullptr;
  QComboBox* m_commentColumn = nullptr;
  QCheckBox* m_indentCase = nullptr;
  QCheckBox* m_directives = nullptr;
  QLabel* m_note = nullptr;
};

}  // namespace lw
