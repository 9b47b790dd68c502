#include "ExportRun.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <memory>

#include "IKestruneDataLayer.h"
#include "IKestruneExport.h"
#include "IKestruneInfo.h"
#include "IKestruneTreeController.h"
#include "QuorPublished.h"
#include "panes/PaneDialog.h"
#include "QuorPtr.h"
#include "platform/ui/open_file.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui::exportui {
namespace {

constexpr UINT WM_EXPORTPROGRESS = WM_APP + 1;  // wParam records done, lParam total
constexpr UINT WM_EXPORTDONE = WM_APP + 2;      // wParam files that failed
constexpr int kPollMs = 500;

void ShowError(QWidget* owner, const QString& text) {
  const std::u16string message = text.toStdU16String();
  MessageBoxW(owner, message.c_str(), u"Kestrune", MB_OK | MB_ICONERROR);
}

}  // namespace

QString OpenLibraryTitle() {
  const char16_t* connection = nullptr;
  auto* layer = quor::Find<IKestruneDataLayer>();
  if (!layer || FAILED(layer->GetConnectionString(&connection)) || !connection) return {};
  int* edition = nullptr;
  auto* options = quor::Find<IKestruneInfo>();
  const int value =
      options && SUCCEEDED(options->GetIntPtr(InfoIntOption::Edition, &edition)) && edition ? *edition : 0;
  return LibraryTitle(QString::fromUtf16(connection), panes::ResParts(IDS_PRODUCT_NAMES).value(value - 1));
}

std::vector<std::int64_t> CollectCategoryIds(IKestruneTreeController* tree, int categoryId) {
  std::vector<std::int64_t> ids{categoryId};
  const int* below = nullptr;
  int count = 0;
  if (tree && SUCCEEDED(tree->GetNodeArray(TREEKIND_CATEGORY, categoryId, NODEARRAY_DESCENDANTS, &below, &count)) &&
      below)
    ids.insert(ids.end(), below, below + count);
  return ids;
}

void ShowExportProgress(QProgressBar* bar, int done, int total) {
  if (bar->minimum() != 0 || bar->maximum() != total) bar->setRange(0, total);
  if (bar->value() < done || done == 0) bar->setValue(done);
}

void CExportThread::Prepare(IKestruneExport* exporter, EXPORTSOURCE source, std::vector<std::int64_t> ids) {
  m_exporter = exporter;
  m_source = source;
  m_ids = std::move(ids);
}

int CExportThread::Run() {
  m_exporter->Reserved();
  if (m_source == EXPORTSOURCE_SELECTION && m_ids.empty()) return 0;
  m_exporter->Export(m_source, m_ids.data(), static_cast<int>(m_ids.size()));
  return 0;
}

// ---- progress ----

CPageExportProgress::CPageExportProgress(CWizardExport* sheet, IKestruneExport* exporter)
    : MessageWindow(sheet), m_state(sheet->State()), m_exporter(exporter) {
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &CPageExportProgress::PollThread);
}

void CPageExportProgress::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("1486"));
  layout->addStretch(1);
  layout->addWidget(m_bar);
  layout->addStretch(1);
}

bool CPageExportProgress::IndexPasses() const {
  return m_state.choices.formatPosition == FORMAT_HTML && m_state.choices.htmlIndex;
}

void CPageExportProgress::OnActivate() {
  Sheet()->SetButtons(0);
  Sheet()->EnableCancel(false);
  Sheet()->SetBusy(true);
  m_pass = 0;
  m_failed = 0;
  m_state.choices.title = OpenLibraryTitle();
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  StartPass();
}

// One pass: fills the record for it, hands it over and starts the thread;
// the poll timer notices the thread's end.
void CPageExportProgress::StartPass() {
  const auto options = std::make_unique<EXPORTOPTIONS>();  // 142 KB: kept off the stack
  const WizardChoices& c = m_state.choices;
  const bool filled = !IndexPasses()  ? FillWizardOptions(c, *options)
                      : m_pass == 0   ? FillIndexPageOptions(c, *options)
                                      : FillRecordPagesOptions(c, *options);
  if (!m_exporter || !filled) {
    GiveUp();
    return;
  }
  m_exporter->SetOptions(options.get());
  std::vector<std::int64_t> ids;
  if (m_state.source == 1) {
    ids = m_state.selection;
  } else {
    ids = CollectCategoryIds(quor::Find<IKestruneTreeController>(),
                             m_state.categoryId);
  }
  m_thread.Prepare(m_exporter, m_state.source == 1 ? EXPORTSOURCE_SELECTION : EXPORTSOURCE_CATEGORIES,
                   std::move(ids));
  m_doneSeen = false;
  if (!m_thread.Start()) {
    GiveUp();
    return;
  }
  m_poll.start();
}

void CPageExportProgress::PollThread() {
  if (m_thread.ExitCode() == STILL_ACTIVE) return;
  m_poll.stop();
  m_thread.Stop();
  QCoreApplication::sendPostedEvents(this);  // what the receivers posted before the end
  if (!m_doneSeen) {
    GiveUp();  // the export broke off (an exception) before its end
  } else if (IndexPasses() && m_pass == 0) {
    m_pass = 1;
    StartPass();
  } else {
    Sheet()->SetBusy(false);
    Sheet()->SetButtons(WIZB_BACK | WIZB_NEXT);
    Sheet()->PressNext();
  }
}

// The export could not run or broke off: the user gets the wizard back on the
// file page.
void CPageExportProgress::GiveUp() {
  Sheet()->SetBusy(false);
  ShowError(this, panes::ResString(IDS_EXPORTBROKEN));
  Sheet()->ShowPage(PAGE_FILE);
}

bool CPageExportProgress::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (message == WM_EXPORTPROGRESS) {
    ShowExportProgress(m_bar, static_cast<int>(wParam), static_cast<int>(lParam));
  } else if (message == WM_EXPORTDONE) {
    m_doneSeen = true;
    m_failed += static_cast<int>(wParam);
  } else {
    return false;
  }
  result = 0;
  return true;
}

HRESULT CPageExportProgress::OnExportProgress(void* context, std::intptr_t progress, std::int32_t size) {
  if (size != static_cast<std::int32_t>(sizeof(EXPORTPROGRESS)) || progress == 0) return 0;
  const auto* record = reinterpret_cast<const EXPORTPROGRESS*>(progress);
  PostMessageW(static_cast<CPageExportProgress*>(context), WM_EXPORTPROGRESS, static_cast<WPARAM>(record->Current),
               static_cast<LPARAM>(record->Total));
  return 0;
}

HRESULT CPageExportProgress::OnExportDone(void* context, std::intptr_t, std::int32_t failed) {
  PostMessageW(static_cast<CPageExportProgress*>(context), WM_EXPORTDONE, static_cast<WPARAM>(failed), 0);
  return 0;
}

// ---- result ----

CPageExportResult::CPageExportResult(CWizardExport* sheet, const CPageExportProgress* progress)
    : CWizardPage(sheet), m_state(sheet->State()), m_progress(progress) {}

void CPageExportResult::OnCreate() {
  auto* layout = new QVBoxLayout(this);
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("1464"));
  m_text->setWordWrap(true);
  layout->addWidget(m_text);
  layout->addStretch(1);
}

void CPageExportResult::OnActivate() {
  const QString& path = m_state.choices.path;
  QString text = QStringLiteral("Kestrune has completed exporting the collection to: ") + path;
  const int failed = m_progress->FailedFiles();
  if (failed > 0) {
    text += QStringLiteral("\n\n") + panes::FormatResString(IDS_FAILEDFILES, failed);
  } else if (m_state.openWhenDone) {
    plat::OpenLocalFile(path);  // a folder opens in the file manager
  }
  m_text->setText(text);
  Sheet()->SetButtons(WIZB_BACK | WIZB_FINISH);
}

}  // namespace kestruneui::exportui
