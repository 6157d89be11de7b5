#pragma once

// ProgressWindow ("prog_frm"): the log of a formatting run. The run writes
// to it as its ProgressSink; when the run has finished the user reads the
// log, may delete the backups the run left beside the project's files
// ("&Delete BAK") and closes the window ("&Close"). "&Close" is the default
// button and has the focus once the run is over, so Enter closes the log;
// the log itself takes the focus too (arrows, Home, End, Ctrl+C copies the
// selected lines).
//
// The main window accepts no input while this window exists: creating it
// disables the main window, and closing or destroying it (whichever comes
// first, and only once) enables it again. Until Finish the run holds on to
// the window, so the window's close and Esc are refused. The window is a
// top-level window of its own (a child of the disabled main window would be
// disabled too), kept above the main window; whoever creates it deletes it,
// or sets Qt::WA_DeleteOnClose.
//
// The sink calls come on the UI thread and return at once: each line is
// shown, selected and painted before the call returns.
//
// The window can be resized (it has a size grip); the buttons stay below the
// log at any size, the smallest being the one that still shows them. It
// opens at its original size, and widens itself as longer lines arrive so
// that the longest line shows whole, up to the width of the screen's
// available area; a log wider still, or a window the user has made
// narrower, scrolls sideways. Once the user has changed its width, it keeps
// the width the user gave it.
//
// Lines that need the user's eye stand out by an icon and a colour, their
// text unchanged (see LogLineKind).

#include <QDialog>
#include <QPointer>
#include <string>
#include <string_view>
#include <vector>

#include "format/progress_sink.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "project/project_reader.h"

class QCloseEvent;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QResizeEvent;

namespace lw {

class MessageService;

// LogLineKind: what a line of the log reports, by its text.
enum class LogLineKind {
  Plain,
  // NestingErrorLine ("'<<<<< Nesting error detected!"): the style's warning
  // icon, in a warning colour.
  NestingError,
  // "Skipped ...", "Cannot ..." and "Kept ..." (a file that was not
  // formatted, restored or deleted), and "Backups that could not be
  // deleted: N": the style's critical icon, in an error colour.
  Failure,
  // The summary the main window appends after "Processing Completed!":
  // "Files formatted: N", "Files with nesting errors: N", "Files skipped: N";
  // and Delete BAK's "Backups deleted: N"; in bold.
  Summary,
};
LogLineKind KindOfLogLine(const QString& line);

class ProgressWindow : public QDialog, public ProgressSink {
 public:
  // "&Delete BAK" deletes the leftovers of entries (DeleteLeftovers: beside
  // each member's own file, below projectDir) after putting back any source
  // an interrupted run left missing, and adds its lines and counts to the
  // log; it stays usable while something could not be deleted. messages
  // asks its question (No the default); mainWindow (may be null) is
  // disabled while this window exists. codePage: the one the entries' names
  // are written in; spellings: how their project spells them (FolderNames).
  ProgressWindow(std::string projectDir, MessageService& messages, QWidget* mainWindow,
                 std::vector<ProjectEntry> entries = {}, int codePage = DefaultCodePage,
                 FolderNames::EntrySpellings spellings = {});
  ~ProgressWindow() override;

  // Open sets the caption, places the window over the main window, shows it
  // (modeless) and empties the log.
  void Open(std::string_view caption) override;
  // Append adds line at the end of the log, selected and scrolled into view.
  void Append(std::string_view line) override;
  // Finish ends the run: the log ends with "Processing Completed!" (added
  // unless the run's last line is it already), its last line is selected,
  // and "&Delete BAK" and "&Close" become usable; the window can close now.
  // Lines may still be appended after it (the main window's summary goes
  // below "Processing Completed!" so).
  void Finish() override;
  void Beep() override;

 protected:
  void reject() override;  // Esc: refused while the run goes on
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class LogList;

  void AddLine(const QString& text);
  void Mark(QListWidgetItem* item) const;
  void FitWidth();
  void DeleteBackupsPressed();
  void SelectLast();
  void EnableMainWindow();

  std::string m_projectDir;
  std::vector<ProjectEntry> m_entries;
  int m_codePage;
  FolderNames::EntrySpellings m_spellings;
  MessageService& m_messages;
  QPointer<QWidget> m_mainWindow;
  LogList* m_list = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_close = nullptr;
  bool m_finished = false;
  int m_widestLine = 0;     // pixels the widest line of the log needs
  QSize m_fittedSize;       // the size the window last gave itself
  std::vector<int> m_givenWidths;  // every width it gave itself, to tell a late answer from the user
  bool m_userSized = false; // the user has resized the window
};

}  // namespace lw
