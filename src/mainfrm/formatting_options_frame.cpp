#include "mainfrm/formatting_options_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "windows/help_tips.h"
#include "help/help_access.h"
#include "windows/display_text.h"
#include "windows/size_box.h"
#include "windows/window_geometry.h"

namespace lw {

namespace {

constexpr int AfterCodeItem = 0;  // the comment column box's first items
constexpr int KeepItem = 1;

QString CommentColumnText(int column) {
  if (column == CommentAfterCode) return QStringLiteral("After code");
  if (column == KeepCommentColumn) return QStringLiteral("Keep");
  return QString::number(column);
}

}  // namespace

FormattingOptionsFrame::FormattingOptionsFrame(QWidget* parent, TwipsLayout& layout)
    : QGroupBox(QStringLiteral("Formatting Options"), parent) {
  setObjectName(QStringLiteral("Frame3"));
  setProperty("helpTopic", HelpTopicFormattingOptions);
  const auto label = [&](const char* name, const char* caption, int top, QWidget* buddy) {
    auto* text = new QLabel(QString::fromUtf8(caption), this);
    text->setObjectName(QString::fromUtf8(name));
    text->setBuddy(buddy);
    layout.Place(text, 240, top, 1935, 255);
  };
  const auto box = [&](const char* name, int first, int last, const char* tip, int top, int topic) {
    QComboBox* combo = SizeBox(this, name, first, last);
    SetTip(combo, tip);
    if (topic != 0) combo->setProperty("helpTopic", topic);
    layout.Place(combo, 2280, top - 30, 1335, 300);
    return combo;
  };
  const auto check = [&](const char* name, const char* caption, const char* tip, int top, int topic) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(QString::fromUtf8(name));
    SetTip(box, tip);
    box->setProperty("helpTopic", topic);
    layout.Place(box, 4080, top, 3255, 255);
    return box;
  };

  m_indent = box("indent_cbo", 0, MaxIndent, "Default is 2 spaces", 330, 0);
  label("Label3", "&Spaces to Indent:", 330, m_indent);
  m_continuation = box("cont_indent_cbo", 0, MaxContinuationIndent,
                       "Extra levels for the continued lines of a statement; default is 0", 690,
                       HelpTopicContinuationIndent);
  label("Label6", "C&ontinuation Indent:", 690, m_continuation);
  m_commentColumn = box("comment_col_cbo", MinCommentColumn, MaxCommentColumn,
                        "Where comments after code start; default is after the code", 1050, HelpTopicCommentColumn);
  m_commentColumn->insertItem(AfterCodeItem, CommentColumnText(CommentAfterCode));
  m_commentColumn->insertItem(KeepItem, CommentColumnText(KeepCommentColumn));
  m_commentColumn->setItemData(AfterCodeItem, CommentAfterCode);
  m_commentColumn->setItemData(KeepItem, KeepCommentColumn);
  for (int i = KeepItem + 1; i < m_commentColumn->count(); ++i) {
    m_commentColumn->setItemData(i, MinCommentColumn + i - KeepItem - 1);
  }
  label("Label7", "Co&mment Column:", 1050, m_commentColumn);
  m_indentCase = check("case_indent_chk", "Indent &Case under Select", "Check to indent Case lines inside their Select",
                       330, HelpTopicIndentCase);
  m_directives = check("directive_col_chk", "Compiler D&irectives in Column 1",
                       "Check to start #If, #Else and #End If lines in column 1", 690, HelpTopicDirectivesColumn1);
  m_note = new QLabel(this);
  m_note->setObjectName(QStringLiteral("style_file_lbl"));
  layout.Place(m_note, 4080, 1050, 4935, 255);
  m_note->hide();

  // Only the user's own choices change the user's style; showing values
  // (a project's among them) changes nothing.
  connect(m_indent, &QComboBox::activated, this,
          [this](int) { Choose(StyleKey::Indent, m_indent->currentText().toInt()); });
  connect(m_continuation, &QComboBox::activated, this,
          [this](int) { Choose(StyleKey::ContinuationIndent, m_continuation->currentText().toInt()); });
  connect(m_commentColumn, &QComboBox::activated, this,
          [this](int index) { Choose(StyleKey::CommentColumn, m_commentColumn->itemData(index).toInt()); });
  connect(m_indentCase, &QCheckBox::clicked, this, [this](bool on) { Choose(StyleKey::IndentCase, on ? 1 : 0); });
  connect(m_directives, &QCheckBox::clicked, this,
          [this](bool on) { Choose(StyleKey::DirectivesColumn1, on ? 1 : 0); });
}

void FormattingOptionsFrame::ShowStyle(const FormatStyle& user) {
  m_user = user;
  Refresh();
}

void FormattingOptionsFrame::SetProjectStyle(const std::string& file, const StyleValues& values, bool usable) {
  m_projectFile = file;
  m_project = usable ? values : StyleValues();
  m_projectUsable = usable;
  Refresh();
}

void FormattingOptionsFrame::ClearProjectStyle() { SetProjectStyle({}, {}, true); }

FormatStyle FormattingOptionsFrame::StyleInForce() const { return CombineStyle({}, m_project, AllValues(m_user)).style; }

std::vector<QWidget*> FormattingOptionsFrame::TabOrder() const {
  return {m_indent, m_continuation, m_commentColumn, m_indentCase, m_directives};
}

void FormattingOptionsFrame::Choose(StyleKey key, int value) {
  // A control of the project's style is disabled; a choice that still comes
  // (a queued event) does not reach the user's options.
  if (At(m_project, key)) return;
  SetStyleValue(m_user, key, value);
}

void FormattingOptionsFrame::Refresh() {
  const FormatStyle shown = StyleInForce();
  ShowBoxValue(m_indent, QString::number(shown.indent));
  ShowBoxValue(m_continuation, QString::number(shown.continuationIndent));
  ShowBoxValue(m_commentColumn, CommentColumnText(shown.commentColumn));
  m_indentCase->setChecked(shown.indentCase);
  m_directives->setChecked(shown.directivesColumn1);
  const std::pair<QWidget*, StyleKey> controls[] = {{m_indent, StyleKey::Indent},
                                                    {m_continuation, StyleKey::ContinuationIndent},
                                                    {m_commentColumn, StyleKey::CommentColumn},
                                                    {m_indentCase, StyleKey::IndentCase},
                                                    {m_directives, StyleKey::DirectivesColumn1}};
  for (const auto& [control, key] : controls) control->setEnabled(!At(m_project, key));
  // A box's label greys with it.
  for (QLabel* text : findChildren<QLabel*>()) {
    if (text->buddy() != nullptr) text->setEnabled(text->buddy()->isEnabled());
  }

  if (m_projectFile.empty()) {
    m_note->hide();
    return;
  }
  const QString path = DisplayText(m_projectFile);
  const QString text = (m_projectUsable ? QStringLiteral("Project style: ") : QStringLiteral("Not used: ")) + path;
  m_note->setText(m_note->fontMetrics().elidedText(text, Qt::ElideMiddle, m_note->width()));
  m_note->setProperty(TipProperty, (m_projectUsable ? QStringLiteral("The greyed options come from this file: ")
                                                    : QStringLiteral("This project style file cannot be used: ")) +
                                       path);
  m_note->show();
}

}  // namespace lw
