#include "ExportWizard.h"

#include "platform/ui/modal.h"

namespace kestruneui::exportui {

CWizardExport::CWizardExport(QWidget* parent, CategoryPicker picker)
    : CWizardSheet(parent, [this](int page, bool forward) {
        return ExportStep(page, m_state.choices.formatPosition, forward ? Step::Next : Step::Back);
      }) {
  AddPage(PAGE_FORMAT, new CPageExportFormat(this));
  AddPage(PAGE_SHELF, new CPageExportShelf(this));
  AddPage(PAGE_HTML, new CPageExportHtml(this));
  AddPage(PAGE_CSV, new CPageExportCsv(this));
  AddPage(PAGE_SCOPE, new CPageExportScope(this, std::move(picker)));
  AddPage(PAGE_FIELDS, new CPageExportFields(this));
  AddPage(PAGE_FILE, new CPageExportFile(this));
  resize(520, 400);
}

CWizardExport::~CWizardExport() = default;

int RunExportWizard(QWidget* parent, CategoryPicker picker) {
  CWizardExport sheet(parent, std::move(picker));
  return plat::RunModalDialog(&sheet);
}

}  // namespace kestruneui::exportui
