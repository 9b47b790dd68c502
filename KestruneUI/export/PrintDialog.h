#pragma once
// The print dialog: exports the chosen items as one HTML page into the
// temporary folder, shows it in a web view as the preview, and prints it
// through Qt's print preview and page setup on a printer of its own.
#include <QPrinter>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

#include "ExportWizard.h"
#include "panes/FieldsetUI.h"
#include "PrintProgress.h"
#include "platform/ui/message.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class QTemporaryDir;
class QUrl;
class QWebEngineView;

struct IKestruneExport;
struct IKestruneInfo;

namespace kestruneui {
class CMenuButtonCtrl;
}

namespace kestruneui::exportui {

// The print options of the options store, or stand-ins when there is none.
struct PrintSettings {
  int* htmlLayout;
  int* styleIndex;
  int* htmlOption;
  int* sortField;
  int* sortDescending;
  int* source;    // 0 a category and the categories below it, 1 the selected items
  int* category;
};

// The preview goes nowhere but to the exported page (any place in it) and to
// the empty page shown when there is none.
bool PreviewMayNavigate(const QUrl& url, const QUrl& page);

// What to print and how it is sorted, and the printed fields.
class CTabPrintSettings final : public plat::MessageWindow<QWidget>, public panes::CFieldsetUI {
public:
  CTabPrintSettings(QWidget* parent, const PrintSettings& settings, CategoryPicker picker,
                    const CategoryList& categories);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  LRESULT OnFieldListChanged() override;
  LRESULT OnFieldButton(int id) override;

private:
  void ShowDirection();
  void PickCategory();
  PrintSettings m_settings;
  CategoryPicker m_picker;
  CMenuButtonCtrl* m_sort = nullptr;
  QPushButton* m_direction = nullptr;
  QPushButton* m_link = nullptr;
};

// The page layout, the colour style, the picture size and the title.
class CTabPrintStyles final : public QWidget {
public:
  CTabPrintStyles(QWidget* parent, const PrintSettings& settings, const QString& title);
  int StylePosition() const;
  QString Title() const;

private:
  void ShowLayout();
  PrintSettings m_settings;
  QPushButton* m_list = nullptr;
  QPushButton* m_blocks = nullptr;
  QComboBox* m_styles = nullptr;
  QLineEdit* m_title = nullptr;
  std::vector<QRadioButton*> m_sizes;
};

class CDlgPrint final : public plat::MessageWindow<QDialog> {
public:
  // Uses `exporter` (a reference is taken) or, when null, creates one.
  CDlgPrint(QWidget* parent, CategoryPicker picker, CategoryList categories, IKestruneExport* exporter = nullptr);
  ~CDlgPrint() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // Exports with the current settings and shows the page; without a page, a
  // message and an empty preview.
  void ExportAndShow();
  // Prints the shown page onto `printer` once it has loaded; false when no
  // page is shown or printing failed.
  bool PrintPage(QPrinter* printer);
  // Qt's print dialog over the dialog's printer, then PrintPage.
  void ShowPrint();
  // Qt's print preview over the dialog's printer, drawn by PrintPage.
  void ShowPrintPreview();
  // Qt's page setup over the dialog's printer.
  void ShowPageSetup();

  QString TargetPath() const { return m_target; }
  QPrinter& Printer() { return m_printer; }
  QWebEngineView* Preview() const { return m_view; }
  // True once the exported page has finished loading into the preview.
  bool PageShown() const { return m_shown; }

protected:
  void reject() override;

private:
  void ShowTab(int index);
  bool WaitForLoad();

  PrintSettings m_settings;
  int m_stand[7] = {};
  IKestruneExport* m_exporter = nullptr;
  IKestruneInfo* m_options = nullptr;
  std::unique_ptr<QTemporaryDir> m_ownTemp;  // when the options store has no temporary folder
  QString m_target;
  QPrinter m_printer;
  QTimer m_start;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_pages = nullptr;
  CTabPrintSettings* m_settingsTab = nullptr;
  CTabPrintStyles* m_stylesTab = nullptr;
  QWebEngineView* m_view = nullptr;
  std::unique_ptr<CDlgPrintAS> m_progress;
  bool m_loading = false;
  bool m_shown = false;
};

// Runs the print dialog modally over parent; its result code (always 0).
int RunPrintDialog(QWidget* parent, CategoryPicker picker, CategoryList categories);

}  // namespace kestruneui::exportui
