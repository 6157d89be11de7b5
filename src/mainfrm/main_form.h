#pragma once

// MainForm ("main_form"): the program's one permanent window. It holds the
// file browser (drvList, dirList, filList), the "Forms and Modules" list of
// the loaded project (List1), the commands Format, Print, Preview and Printer
// Setup, and the option controls. Closing it, by any route, closes the help
// window, saves the options and ends the program.
//
// The window is thin: reading the project, formatting, printing and the
// options file are core operations; it forwards its events to them and shows
// their results. A formatting run works on a worker thread (FormatRun) so the
// window never freezes; its log is the progress window.

#include <QMainWindow>
#include <QPageSize>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "components/qt_outputs.h"
#include "options/listing_options.h"
#include "platform/file_system.h"
#include "print/print_job.h"
#include "project/project_reader.h"
#include "windows/progress_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;

namespace lw {

class DirectoryList;
class DriveList;
class FileList;
class FormatRun;
class FormattingOptionsFrame;
class HelpAccess;
class LayoutEngine;
class MessageService;
class ProjectList;

// What the window works with; none of it is owned.
struct MainFormServices {
  MessageService* messages = nullptr;  // every message box
  HelpAccess* help = nullptr;          // help requests (already initialised)
  LayoutEngine* engine = nullptr;      // prints and previews
  QPrinter* printer = nullptr;         // the printer setup dialog's printer (may be null)
  std::string iniFile;                 // the options file
};

class MainForm : public QMainWindow {
 public:
  explicit MainForm(MainFormServices services, QWidget* parent = nullptr);
  ~MainForm() override;

  // OpenPath: a directory shows it in the browser; a project file also loads
  // it. False (with a message) when it cannot be opened.
  bool OpenPath(const QString& path);

  // The option set as the controls hold it now.
  ListingOptions CurrentOptions() const;
  // The entries of List1 in list order, and which are selected.
  const std::vector<ProjectEntry>& entries() const { return m_entries; }
  std::vector<bool> Selection() const;
  // A formatting run is going on (the window cannot be closed).
  bool running() const;
  // The progress window of the last run while it is open.
  ProgressWindow* progressWindow() const { return m_progress; }

  // Commands, also reachable through the controls. LoadProjectList is false
  // (with a message) when no project is selected or it cannot be read.
  bool LoadProjectList();
  void PrintCommand(PrintMode mode);
  void FormatCommand();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class ContentStretch;
  class ControlMaker;

  // PlaceOnScreen sets the window's client rectangle to wanted (invalid:
  // centred at its natural size), whole on the screen it is on.
  void PlaceOnScreen(const QRect& wanted);
  void BuildControls();
  // The parts of the window, made and placed; BuildBrowser returns the
  // program's picture, drawn once its size is known.
  QLabel* BuildBrowser(ControlMaker& make, ContentStretch& stretch, QWidget* content);
  void BuildFilesFrame(ControlMaker& make, ContentStretch& stretch, QWidget* content);
  void BuildPrintingOptions(ControlMaker& make, ContentStretch& stretch, QWidget* content);
  void BuildFormattingOptions(ControlMaker& make, ContentStretch& stretch, QWidget* content);
  void BuildStatusLine();
  void ConnectControls();
  void BuildMenu();
  void SetTabOrder();
  void ShowOptions(const ListingOptions& options);
  void EnableCommands();
  void ClearProject();
  // ShowProjectName names the loaded project in the title ("OrderDesk.vbp -
  // Linewright"), or the program alone.
  void ShowProjectName();
  // ShowProjectStyle finds and reads the project style file of the loaded
  // project and shows it; an error when it cannot be used.
  Status ShowProjectStyle();
  // ReadEntries: the entries of the project, or of every project of a group
  // (rebased to the group's folder), read in the chosen code page (for
  // Automatic, the one detected in the project's files, kept for
  // CurrentCodePage).
  Result<std::vector<ProjectEntry>> ReadEntries(const std::string& path);
  // ShowEntries fills List1 from the entries, decoded, keeping the selection.
  void ShowEntries();
  void CodePageChosen();
  // CurrentCodePage: the code page of the loaded project's names: the one
  // chosen, or for Automatic the one detected when it was read.
  int CurrentCodePage() const;
  void SetAllSelected(bool selected);
  void DriveChosen(const QString& root);
  void DirectoryChanged(const QString& path);
  void DroppedOnList(const QString& localPath);
  void ExchangeFont(int index);
  void PrinterSetup();
  void ShowAbout();
  void RunFinished();
  QString ProjectDirectory() const;

  MainFormServices m_services;
  ListingOptions m_options;  // the fields not kept by a control
  QPageSize m_pdfPaper = DefaultPageSize();  // of the PDF files Printer Setup chose
  std::vector<ProjectEntry> m_entries;
  QString m_projectFile;  // the file List1 was read from
  int m_detectedCodePage = DefaultCodePage;  // of the names, when the choice is Automatic
  FolderNames::EntrySpellings m_spellings;  // how the project spells m_entries
  std::vector<std::string> m_entryProjects;  // of a group: each entry's own project file; else empty
  bool m_saved = false;
  std::unique_ptr<FormatRun> m_run;
  QPointer<ProgressWindow> m_progress;

  DriveList* m_drives = nullptr;
  DirectoryList* m_dirs = nullptr;
  FileList* m_files = nullptr;
  ProjectList* m_list = nullptr;
  QPushButton* m_exit = nullptr;
  QPushButton* m_selectAll = nullptr;
  QPushButton* m_clearAll = nullptr;
  QPushButton* m_format = nullptr;
  QPushButton* m_setup = nullptr;
  QPushButton* m_print[2] = {};  // 0 "Print", 1 "Preview"
  QLineEdit* m_title = nullptr;
  QPushButton* m_fontButtons[2] = {};  // 0 header/footer, 1 code
  QComboBox* m_headerSize = nullptr;
  QComboBox* m_codeSize = nullptr;
  FormattingOptionsFrame* m_formatting = nullptr;
  QCheckBox* m_formDefinitions = nullptr;
  QCheckBox* m_bold = nullptr;
  QCheckBox* m_italic = nullptr;
  QCheckBox* m_index = nullptr;
  QCheckBox* m_lineNumbers = nullptr;
  QCheckBox* m_pageOfPages = nullptr;
  QRadioButton* m_time[2] = {};  // 0 12-hour, 1 24-hour
  QComboBox* m_codePage = nullptr;
  QLabel* m_status = nullptr;
  QScrollArea* m_area = nullptr;  // holds the controls; scrolls them on a small screen
  QSize m_natural;                // the window's size with every control at its place
  bool m_placedFramed = false;    // placed again once the window manager framed it  // how many entries the project has, and how many are missing
};

}  // namespace lw
