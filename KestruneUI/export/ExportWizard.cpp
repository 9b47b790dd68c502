/*
 * Builds the export wizard's sheet, where ExportStep picks the next or previous page from the
 * chosen format, and ties one exporter to the sheet's lifetime. The constructor takes or creates
 * the exporter, adds the pages and makes the progress page the receiver of the exporter's
 * callbacks. The destructor takes this apart in an order that lets a running pass finish first.
 */
#include "ExportWizard.h"

#include "ExportRun.h"
#include "IKestruneExport.h"
#include "QuorOwnCallback.h"
#include "platform/ui/modal.h"

namespace kestruneui::exportui {

CWizardExport::CWizardExport(QWidget* parent, CategoryPicker picker, IKestruneExport* exporter)
    : CWizardSheet(parent, [this](int page, bool forward) {
        return ExportStep(page, m_state.choices.formatPosition, forward ? Step::Next : Step::Back);
      }) {
  if (exporter) {
    // The destructor's Release gives back this reference, or the one that came with creating the
    // exporter.
    exporter->AddRef();
    m_exporter = exporter;
  } else if (FAILED(QuorCreate(u"KestruneSP", u"IKestruneExport", &m_exporter))) {
    m_exporter = nullptr;  // the progress page reports that the export cannot run
  }
  AddPage(PAGE_FORMAT, new CPageExportFormat(this));
  AddPage(PAGE_SHELF, new CPageExportShelf(this));
  AddPage(PAGE_HTML, new CPageExportHtml(this));
  AddPage(PAGE_CSV, new CPageExportCsv(this));
  AddPage(PAGE_SCOPE, new CPageExportScope(this, std::move(picker)));
  AddPage(PAGE_FIELDS, new CPageExportFields(this));
  AddPage(PAGE_FILE, new CPageExportFile(this));
  m_progress = new CPageExportProgress(this, m_exporter);
  AddPage(PAGE_PROGRESS, m_progress);
  AddPage(PAGE_RESULT, new CPageExportResult(this, m_progress));
  QuorRegisterCallback(u"IKestruneExport", EXPORTCB_PROGRESS, m_progress, &CPageExportProgress::OnExportProgress);
  QuorRegisterCallback(u"IKestruneExport", EXPORTCB_DONE, m_progress, &CPageExportProgress::OnExportDone);
  resize(520, 400);
}

CWizardExport::~CWizardExport() {
  // The worker uses the exporter and its callbacks post to the progress page, so it has to end
  // before the registrations, the pages and the reference go.
  m_progress->StopThread();
  QuorRemoveOwnCallback(u"IKestruneExport", EXPORTCB_PROGRESS, m_progress);
  QuorRemoveOwnCallback(u"IKestruneExport", EXPORTCB_DONE, m_progress);
  DeletePages();  // they read the state and the exporter, which go next
  if (m_exporter) m_exporter->Release();
}

int RunExportWizard(QWidget* parent, CategoryPicker picker) {
  CWizardExport sheet(parent, std::move(picker));
  return plat::RunModalDialog(&sheet);
}

}  // namespace kestruneui::exportui
