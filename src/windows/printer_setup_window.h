#pragma once

// The printer setup window ("printer_setup"): where P&rint and the
// preview's print commands send listings: one of the system's printers, or
// "PDF files", one per listing, in a folder. "Printer &Settings..." opens
// the system's print dialog on the program's printer for the chosen
// printer's paper and options; the PDF files get a paper of their own.
//
// OK takes the choice: a printer becomes the program's printer (its
// settings stay as they were), PDF files need a folder (made when the first
// files are written). Cancel leaves the choice as it was: the PDF folder, and
// the printer the program prints on (the settings made in the system's
// dialog stay made, as that dialog keeps them).

#include <QDialog>
#include <QPageSize>
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPrinter;
class QPushButton;

namespace lw {

class MessageService;

class PrinterSetupWindow : public QDialog {
 public:
  // printers: the system's printers (defaultPrinter among them, or empty);
  // printer (may be null) is the program's printer; pdfFolder not empty
  // means PDF files were chosen before.
  PrinterSetupWindow(QPrinter* printer, const QStringList& printers, const QString& defaultPrinter,
                     const QString& pdfFolder, const QPageSize& pdfPaper, MessageService& messages,
                     QWidget* parent = nullptr);

  // After OK: the folder of the PDF files (empty: a printer was chosen) and
  // their paper.
  QString PdfFolder() const { return m_chosenFolder; }
  QPageSize PdfPaper() const { return m_chosenPaper; }

  // PdfFilesLabel: the list's entry for PDF files.
  static QString PdfFilesLabel();

 protected:
  void accept() override;
  void reject() override;

 private:
  bool PdfChosen() const;
  void ChoiceChanged();
  void Browse();
  void PrinterSettings();

  QPrinter* m_printer;
  MessageService& m_messages;
  QStringList m_printers;
  QListWidget* m_list = nullptr;
  QLineEdit* m_folder = nullptr;
  QPushButton* m_browse = nullptr;
  QComboBox* m_paper = nullptr;
  QPushButton* m_settings = nullptr;
  QString m_chosenFolder;
  QPageSize m_chosenPaper;
  // The program's printer as it was, for Cancel after "Printer Settings...".
  QString m_originalName;
  QString m_originalFile;
  int m_originalFormat = 0;
};

}  // namespace lw
