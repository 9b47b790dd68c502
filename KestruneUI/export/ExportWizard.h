#pragma once
// The export wizard: a sheet of stacked pages that gathers the choices,
// runs the export on a worker thread and reports the result.
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ExportOptionsFill.h"
#include "ExportRoute.h"
#include "panes/FieldsetUI.h"
#include "WizardSheet.h"
#include "platform/ui/message.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

struct IKestruneExport;

namespace kestruneui {
class CAdvEditCtrl;
class CIconListBoxCtrl;
class CMenuButtonCtrl;
}  // namespace kestruneui

namespace kestruneui::exportui {

// A category picked at a point: its id and text, nothing when dismissed.
struct PickedCategory {
  int id = 0;
  QString text;
};
// Opens the category picker over `owner` at `at` with `current` marked. The
// shell supplies it (the picker is one of its controls).
using CategoryPicker = std::function<std::optional<PickedCategory>(QWidget* owner, QPoint at, int current)>;

// What the pages gather beyond the record's choices.
struct ExportState {
  WizardChoices choices;
  int source = 0;  // 0 a category and the categories below it, 1 the selected items
  int categoryId = 0;
  std::vector<std::int64_t> selection;
  bool openWhenDone = true;
};

class CWizardExport;

class CPageExportFormat final : public plat::MessageWindow<CWizardPage> {
public:
  explicit CPageExportFormat(CWizardExport* sheet);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnLeave() override;

private:
  void ShowDirection();
  ExportState& m_state;
  CIconListBoxCtrl* m_formats = nullptr;
  QComboBox* m_split = nullptr;
  CMenuButtonCtrl* m_sort = nullptr;
  QPushButton* m_direction = nullptr;
};

class CPageExportShelf final : public CWizardPage {
public:
  explicit CPageExportShelf(CWizardExport* sheet);

protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnLeave() override;

private:
  void ShowSizes();
  ExportState& m_state;
  QSlider* m_columns = nullptr;
  QSlider* m_zoom = nullptr;
  QCheckBox* m_labels = nullptr;
  QCheckBox* m_white = nullptr;
  QLabel* m_zoomText = nullptr;
  QLabel* m_rowText = nullptr;
};

class CPageExportHtml final : public CWizardPage {
public:
  explicit CPageExportHtml(CWizardExport* sheet);

protected:
  void OnCreate() override;
  void OnActivate() override;

private:
  void FillStyles();
  ExportState& m_state;
  QComboBox* m_styles = nullptr;
  QCheckBox* m_index = nullptr;
};

class CPageExportCsv final : public CWizardPage {
public:
  explicit CPageExportCsv(CWizardExport* sheet);

protected:
  void OnCreate() override;
  void OnActivate() override;

private:
  void TakeSeparator();
  ExportState& m_state;
  QLineEdit* m_other = nullptr;
};

class CPageExportScope final : public CWizardPage {
public:
  CPageExportScope(CWizardExport* sheet, CategoryPicker picker);

protected:
  void OnCreate() override;
  void OnActivate() override;

private:
  void PickCategory();
  ExportState& m_state;
  CategoryPicker m_picker;
  QRadioButton* m_category = nullptr;
  QRadioButton* m_selected = nullptr;
  QPushButton* m_link = nullptr;
};

// The exported fields: the field-set chooser over the saved export field set,
// which the page stores again when it is left.
// The buttons of an export field list (the fields page, the print settings):
// one selected field other than the title moves, though not above the place
// below the title, and is shown or left out.
void UpdateExportFieldButtons(QWidget* owner, QListWidget* list);

class CPageExportFields final : public CWizardPage, public panes::CFieldsetUI {
public:
  explicit CPageExportFields(CWizardExport* sheet);

protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnLeave() override;
  LRESULT OnFieldListChanged() override;
  LRESULT OnFieldButton(int id) override;

private:
  void UpdateButtons();
  ExportState& m_state;
  QListWidget* m_list = nullptr;
  QCheckBox* m_extra = nullptr;
};

class CPageExportFile final : public plat::MessageWindow<CWizardPage> {
public:
  explicit CPageExportFile(CWizardExport* sheet);
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void OnCreate() override;
  void OnActivate() override;
  bool OnNext() override;

private:
  bool FolderOutput() const;
  bool HtmlIndexPages() const;
  void TakeText(const QString& text);
  void FollowFormat();
  QString ReplacedFile() const;
  void Browse();
  void SetButtons();
  ExportState& m_state;
  CAdvEditCtrl* m_path = nullptr;
  QCheckBox* m_open = nullptr;
  QString m_replaceAsked;  // the existing file the user agreed to replace, while on the page
};

class CPageExportProgress;

class CWizardExport : public CWizardSheet {
public:
  // Uses `exporter` (a reference is taken) or, when null, creates one.
  CWizardExport(QWidget* parent, CategoryPicker picker, IKestruneExport* exporter = nullptr);
  // Waits for a running export, then drops the callback registrations.
  ~CWizardExport() override;

  ExportState& State() { return m_state; }

private:
  ExportState m_state;
  IKestruneExport* m_exporter = nullptr;
  CPageExportProgress* m_progress = nullptr;
};

// Runs the wizard modally over parent; its result code.
int RunExportWizard(QWidget* parent, CategoryPicker picker);

}  // namespace kestruneui::exportui
