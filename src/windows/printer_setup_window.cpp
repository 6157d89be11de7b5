/*
 * Builds a dialog whose list holds the system's printers in the order given, with one more row for
 * PDF output at the end; that row order is the shared key by which the other methods tell what is
 * chosen. Each change of row runs ChoiceChanged, which enables the controls that fit the row. The
 * constructor notes the printer's state first, because PrinterSettings writes to the caller's
 * QPrinter at once and reject needs that state to undo it. accept checks the choice and stores the
 * results the getters return.
 */
#include "windows/printer_setup_window.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_service.h"
#include "help/help_access.h"

namespace lw {
namespace {

constexpr std::string_view NoFolder = "Choose the folder the PDF files are written to.";

struct Paper {
  const char* name;
  QPageSize::PageSizeId id;
};
// Shown in the combo box in this order; the first entry is what shows when the caller's paper is
// not among them.
constexpr Paper Papers[] = {{"A4", QPageSize::A4},
                            {"Letter", QPageSize::Letter},
                            {"Legal", QPageSize::Legal},
                            {"A3", QPageSize::A3},
                            {"A5", QPageSize::A5}};

// Absolute: a folder as typed, "~" for the home folder, relative ones from
// the current folder.
QString Absolute(QString folder) {
  folder = folder.trimmed();
  if (folder == QLatin1String("~") || folder.startsWith(QLatin1String("~/"))) {
    // mid(1) drops only the "~", so "~/out" becomes the home path followed by "/out". A form such
    // as "~other/out" does not get here and counts as a relative path.
    folder = QDir::homePath() + folder.mid(1);
  }
  // Empty input stays empty so that accept can refuse it; absoluteFilePath would turn it into the
  // current folder.
  return folder.isEmpty() ? folder : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

}  // namespace

QString PrinterSetupWindow::PdfFilesLabel() { return QStringLiteral("PDF files"); }

PrinterSetupWindow::PrinterSetupWindow(QPrinter* printer, const QStringList& printers, const QString& defaultPrinter,
                                       const QString& pdfFolder, const QPageSize& pdfPaper, MessageService& messages,
                                       QWidget* parent)
    : QDialog(parent), m_printer(printer), m_messages(messages), m_printers(printers), m_chosenPaper(pdfPaper) {
  setObjectName(QStringLiteral("printer_setup"));
  setWindowTitle(QStringLiteral("Printer Setup"));
  setProperty("helpTopic", HelpTopicPrinterSetup);
  if (printer != nullptr) {
    m_originalName = printer->printerName();
    m_originalFile = printer->outputFileName();
    m_originalFormat = printer->outputFormat();
  }

  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("printer_list"));
  // Stays empty when there is no printer or its output is not native, which lets the default
  // printer be preselected below.
  const QString current = printer != nullptr && printer->outputFormat() == QPrinter::NativeFormat
                              ? printer->printerName()
                              : QString();
  int chosen = -1;
  for (const QString& name : printers) {
    m_list->addItem(name == defaultPrinter ? name + QStringLiteral(" (default)") : name);
    // The current printer wins over the default, which counts only when current is empty. With
    // printers A and B, default A and current B, row 1 is chosen.
    if (name == current || (chosen < 0 && current.isEmpty() && name == defaultPrinter)) chosen = m_list->count() - 1;
  }
  m_list->addItem(PdfFilesLabel());
  // A folder from before overrides any printer match, and PDF is also the fallback when no name
  // matched. With two printers this is row 2.
  if (!pdfFolder.isEmpty() || chosen < 0) chosen = m_list->count() - 1;
  m_list->setCurrentRow(chosen);
  auto* listLabel = new QLabel(QStringLiteral("&Print to:"), this);
  listLabel->setBuddy(m_list);

  m_folder = new QLineEdit(pdfFolder, this);
  m_folder->setObjectName(QStringLiteral("pdf_folder_txt"));
  m_folder->setMinimumWidth(m_folder->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
  m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
  m_browse->setObjectName(QStringLiteral("browse_btn"));
  m_paper = new QComboBox(this);
  m_paper->setObjectName(QStringLiteral("paper_cbo"));
  for (const Paper& paper : Papers) {
    // The page size id travels as the item's data, and accept casts it back from there.
    m_paper->addItem(QString::fromLatin1(paper.name), static_cast<int>(paper.id));
    if (pdfPaper.id() == paper.id) m_paper->setCurrentIndex(m_paper->count() - 1);
  }
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(m_folder, 1);
  folderRow->addWidget(m_browse);
  auto* pdfForm = new QFormLayout;
  auto* folderLabel = new QLabel(QStringLiteral("&Folder:"), this);
  folderLabel->setBuddy(m_folder);
  auto* paperLabel = new QLabel(QStringLiteral("P&aper:"), this);
  paperLabel->setBuddy(m_paper);
  pdfForm->addRow(folderLabel, folderRow);
  pdfForm->addRow(paperLabel, m_paper);

  m_settings = new QPushButton(QStringLiteral("Printer &Settings..."), this);
  m_settings->setObjectName(QStringLiteral("settings_btn"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_btn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel_btn"));
  buttons->addButton(m_settings, QDialogButtonBox::ActionRole);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(listLabel);
  layout->addWidget(m_list, 1);
  layout->addLayout(pdfForm);
  layout->addWidget(buttons);

  connect(m_list, &QListWidget::currentRowChanged, this, [this] { ChoiceChanged(); });
  connect(m_browse, &QPushButton::clicked, this, &PrinterSetupWindow::Browse);
  connect(m_settings, &QPushButton::clicked, this, &PrinterSetupWindow::PrinterSettings);
  connect(buttons, &QDialogButtonBox::accepted, this, &PrinterSetupWindow::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &PrinterSetupWindow::reject);
  // The row was set before the signal was connected, so the controls' first state has to be set
  // here.
  ChoiceChanged();
}

// Goes by position, not text, so the PDF row must stay last. With no current row (-1) this is
// false, as the list holds at least one row.
bool PrinterSetupWindow::PdfChosen() const { return m_list->currentRow() == m_list->count() - 1; }

void PrinterSetupWindow::ChoiceChanged() {
  const bool pdf = PdfChosen();
  m_folder->setEnabled(pdf);
  m_browse->setEnabled(pdf);
  m_paper->setEnabled(pdf);
  m_settings->setEnabled(!pdf && m_printer != nullptr);
}

void PrinterSetupWindow::Browse() {
  const QString start = m_folder->text().trimmed().isEmpty() ? QDir::homePath() : Absolute(m_folder->text());
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Folder for the PDF files"), start);
  if (!folder.isEmpty()) m_folder->setText(folder);
}

void PrinterSetupWindow::PrinterSettings() {
  if (m_printer == nullptr || PdfChosen()) return;
  // The print dialog needs a printer in native format. This and the name are set before it opens,
  // so it starts on the selected printer; reject puts both back.
  m_printer->setOutputFormat(QPrinter::NativeFormat);
  m_printer->setPrinterName(m_printers.value(m_list->currentRow()));
  QPrintDialog dialog(m_printer, this);
  dialog.setWindowTitle(QStringLiteral("Printer Settings"));
  // Replaces the dialog's default options, so page ranges and printing to a file are not offered.
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  // This dialog sets the printer up; it prints nothing.
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    // text() returns a copy, so removing the "&" affects only the comparison: "&Print" matches
    // too, and a button with other text keeps it.
    if (button->text().remove(QLatin1Char('&')) == QLatin1String("Print")) button->setText(QStringLiteral("OK"));
  }
  dialog.exec();  // Cancel leaves the printer as it was
}

void PrinterSetupWindow::accept() {
  if (PdfChosen()) {
    const QString folder = Absolute(m_folder->text());
    if (folder.isEmpty()) {
      m_messages.Refuse(NoFolder);
      m_folder->setFocus();
      // Returning without QDialog::accept keeps the window open for another try.
      return;
    }
    m_chosenFolder = folder;
    m_chosenPaper = QPageSize(static_cast<QPageSize::PageSizeId>(m_paper->currentData().toInt()));
  } else {
    // An empty folder is how the caller learns that a printer was chosen; the paper keeps the
    // value passed in.
    m_chosenFolder.clear();
    if (m_printer != nullptr) {
      m_printer->setOutputFormat(QPrinter::NativeFormat);
      m_printer->setPrinterName(m_printers.value(m_list->currentRow()));
    }
  }
  QDialog::accept();
}

void PrinterSetupWindow::reject() {
  // "Printer Settings..." works on the program's printer itself: Cancel puts
  // it back as it was.
  if (m_printer != nullptr) {
    m_printer->setOutputFormat(static_cast<QPrinter::OutputFormat>(m_originalFormat));
    // Restored for native output only, since setPrinterName can itself change the output format.
    if (m_originalFormat == QPrinter::NativeFormat) m_printer->setPrinterName(m_originalName);
    m_printer->setOutputFileName(m_originalFile);
  }
  QDialog::reject();
}

}  // namespace lw
