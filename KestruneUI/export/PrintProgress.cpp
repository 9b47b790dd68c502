#include "PrintProgress.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "ExportRun.h"
#include "IKestruneExport.h"
#include "QuorOwnCallback.h"
#include "IKestruneItemListController.h"
#include "QuorPtr.h"
#include "QuorPublished.h"
#include "platform/ui/modal.h"

namespace kestruneui::exportui {
namespace {

constexpr int kStartMs = 100;

}  // namespace

std::vector<std::int64_t> CollectCategoryIds(const std::vector<CategoryEntry>& entries, int categoryId) {
  std::vector<std::int64_t> ids;
  auto entry = entries.begin();
  while (entry != entries.end() && entry->id != categoryId) ++entry;
  if (entry == entries.end()) return ids;
  const int level = entry->level;
  ids.push_back(entry->id);
  for (++entry; entry != entries.end() && entry->level > level; ++entry) ids.push_back(entry->id);
  return ids;
}

CDlgPrintAS::CDlgPrintAS(QWidget* parent, IKestruneExport* exporter, CategoryList categories)
    : QDialog(parent), m_exporter(exporter), m_categories(std::move(categories)) {
  setWindowTitle(QStringLiteral("Kestrune"));
  auto* layout = new QVBoxLayout(this);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("1085"));
  m_bar->setMinimumWidth(280);
  layout->addWidget(m_bar);
  m_start.setSingleShot(true);
  m_start.setInterval(kStartMs);
  connect(&m_start, &QTimer::timeout, this, &CDlgPrintAS::RunExport);
}

CDlgPrintAS::~CDlgPrintAS() {
  QuorRemoveOwnCallback(u"IKestruneExport", EXPORTCB_PROGRESS, this);
  QuorRemoveOwnCallback(u"IKestruneExport", EXPORTCB_DONE, this);
}

void CDlgPrintAS::SetSource(int source, int categoryId) {
  m_source = source;
  m_category = categoryId;
}

int CDlgPrintAS::Run() {
  m_bar->setRange(0, 100);
  m_bar->setValue(0);
  m_start.start();
  const int result = plat::RunModalDialog(this);
  m_start.stop();
  return result;
}

std::vector<std::int64_t> CDlgPrintAS::ItemsToExport() const {
  if (m_source != 1) return m_categories ? CollectCategoryIds(m_categories(1), m_category) : std::vector<std::int64_t>{};
  std::vector<std::int64_t> ids;
  if (auto* list = quor::Find<IKestruneItemListController>()) {
    const std::int64_t* selected = nullptr;
    int count = 0;
    if (SUCCEEDED(list->GetSelection(1, &selected, &count)) && selected) ids.assign(selected, selected + count);
  }
  return ids;
}

// The export runs here, on the user-interface thread: the receivers move the
// bar directly and repaint it, as no event is handled until it ends.
void CDlgPrintAS::RunExport() {
  QuorRegisterCallback(u"IKestruneExport", EXPORTCB_PROGRESS, this, &CDlgPrintAS::OnExportProgress);
  QuorRegisterCallback(u"IKestruneExport", EXPORTCB_DONE, this, &CDlgPrintAS::OnExportDone);
  const std::vector<std::int64_t> ids = ItemsToExport();
  if (m_exporter && !ids.empty()) {
    try {
      m_exporter->Export(m_source == 1 ? EXPORTSOURCE_SELECTION : EXPORTSOURCE_CATEGORIES, ids.data(),
                         static_cast<int>(ids.size()));
    } catch (...) {
      // A broken-off export leaves no page; the print dialog says so.
    }
  }
  done(0);
}

HRESULT CDlgPrintAS::OnExportProgress(void* context, std::intptr_t progress, std::int32_t size) {
  if (size != static_cast<std::int32_t>(sizeof(EXPORTPROGRESS)) || progress == 0) return 0;
  const auto* record = reinterpret_cast<const EXPORTPROGRESS*>(progress);
  QProgressBar* bar = static_cast<CDlgPrintAS*>(context)->m_bar;
  ShowExportProgress(bar, record->Current, record->Total);
  bar->repaint();
  return 0;
}

HRESULT CDlgPrintAS::OnExportDone(void* context, std::intptr_t, std::int32_t) {
  static_cast<CDlgPrintAS*>(context)->done(0);
  return 0;
}

}  // namespace kestruneui::exportui
