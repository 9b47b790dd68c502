/*
 * Searches the selected items again, each on its own site, and draws the bar around that action. A
 * reload first copies the checked fields into the engine, then switches the engine's primary site
 * for each item before the import bar searches it, and finally puts the site back. Paint rebuilds
 * the task rows and records the link and button areas that OnClick tests, so a click is judged by
 * the last paint.
 */
#include "import/ReloadBar.h"

#include <QApplication>
#include <QPainter>
#include <QProgressDialog>
#include <algorithm>
#include <set>

#include "import/BottomPaneModel.h"
#include "import/FieldSetOrder.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/critsec.h"

namespace kestruneui {
namespace {

constexpr COLORREF kSummaryColour = 0x5A5A5A;

}  // namespace

CReloadBar::CReloadBar(PaneKit& kit, CTaskList& tasks, CImportBar& searcher)
    : m_kit(kit), m_tasks(tasks), m_searcher(searcher) {
  m_fieldList = new QListWidget(m_kit.host);
  m_fieldList->setProperty("controlId", IDC_PANE_FIELDLIST);
  m_fieldList->setFont(m_kit.statusFont);
  m_fieldList->hide();
  m_reload = new QPushButton(m_kit.String(IDS_RELOAD_BUTTON), m_kit.host);
  m_reload->setProperty("controlId", IDC_PANE_RELOAD);
  m_reload->setFont(m_kit.statusFont);
  m_reload->hide();
  QObject::connect(m_reload, &QPushButton::clicked, m_kit.host, [this] { OnReload(); });
  // The reload list opens on the stored choice of fields to refresh.
  std::set<FieldId> ids;
  std::vector<std::int32_t> order;
  Helper_InitializeFieldIDOrder(ids, order, kReloadFieldSetOptions);
  InitFieldList(m_fieldList, std::vector<int>(ids.begin(), ids.end()), order, panes::FIELDSETKIND_RELOAD);
  m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
}

CReloadBar::~CReloadBar() {
  // Saved before the list is deleted, while the choice can still be read from it.
  SaveReloadFields();
  // The list goes first: its signals reach this chooser.
  delete m_fieldList;
}

void CReloadBar::Show() {
  {
    // Both sites change under one lock, so another thread holding it never sees a mixed pair.
    CritSecLock lock(m_kit.engine.Lock());
    m_kit.engine.primarySite = *m_kit.options.site;
    m_kit.engine.secondarySite = *m_kit.options.secondarySite;
  }
  // The list has no size until Paint has measured the hint it sits under.
  m_fieldList->setGeometry(0, 0, 0, 0);
  m_fieldList->show();
  m_reload->show();
}

void CReloadBar::Hide() {
  m_fieldList->hide();
  m_reload->hide();
}

void CReloadBar::TakeReloadFields() {
  std::vector<int> ids, order;
  GetFieldSetAndOrder(ids, order);
  CritSecLock lock(m_kit.engine.Lock());
  m_kit.engine.reloadFieldIds = std::move(ids);
  m_kit.engine.reloadFieldOrder = std::move(order);
}

void CReloadBar::SaveReloadFields() const {
  if (!m_kit.info) return;
  std::vector<int> ids, order;
  GetFieldSetAndOrder(ids, order);
  for (const auto& [option, values] : {std::pair{kReloadFieldSetOptions.fieldSet, &ids},
                                       std::pair{kReloadFieldSetOptions.order, &order}}) {
    void* data = nullptr;
    int count = 0;
    // An empty choice resizes both buffers to zero and copies nothing. The reported count must
    // equal the size asked for, which keeps the copy inside the buffer.
    if (SUCCEEDED(m_kit.info->ResizeBuffer(option, static_cast<unsigned>(values->size()))) && !ids.empty() &&
        ids.size() == order.size() && SUCCEEDED(m_kit.info->GetBuffer(option, &data, &count)) && data &&
        count == static_cast<int>(values->size()))
      std::copy(values->begin(), values->end(), static_cast<std::int32_t*>(data));
  }
}

void CReloadBar::Paint(HDC dc) {
  const int m = m_kit.margin;
  // Slot 0 is the title and the finished rows start at slot 1, the 1 passed to PaintTitle and
  // Paint below.
  std::vector<std::u16string> texts(7);
  {
    // SiteName needs this lock, and Rebuild enters it again, which a critical section allows on
    // the same thread. The rows must be rebuilt before PaintTitle copies their texts.
    CritSecLock lock(m_kit.engine.Lock());
    texts[0] = FormatText(m_kit.String(IDS_RELOAD_TITLE).toStdU16String(), m_kit.SiteName());
    m_tasks.Rebuild();
  }
  const RECT title = m_tasks.PaintTitle(dc, texts, 1, m);

  dc->setFont(m_kit.statusFont);
  dc->setPen(plat::ToQColor(kSummaryColour));
  RECT hint{m, title.bottom, m_kit.host->width(), m_kit.host->height()};
  const std::u16string hintText = m_kit.String(IDS_RELOAD_HINT).toStdU16String();
  // This call only measures. The shrunken hint then places the list below it and the button to its
  // right, so the drawing call gets a copy.
  m_kit.DrawText(dc, hintText, &hint, DT_CALCRECT | DT_SINGLELINE);
  RECT hintDrawn = hint;
  m_kit.DrawText(dc, hintText, &hintDrawn, DT_SINGLELINE);
  const int t = m_kit.textHeight;
  m_fieldList->setGeometry(m, hint.bottom, hint.right - hint.left, m_kit.host->height() - m - hint.bottom);
  m_reload->setGeometry(hint.right + m, m_kit.host->height() - m - 3 * t / 2, 5 * t, 3 * t / 2);
  // Drawing only appends button areas, so those of the last paint go first, or the indexes would
  // point at old rows.
  m_kit.buttons.clear();
  m_tasks.Paint(dc, texts, 1, 16 + 2 * m + m_kit.editWidth);
}

void CReloadBar::OnClick(QPoint point) {
  // Area 0 belongs to the title, whose links are recorded before those of the finished rows.
  if (FindHit(m_kit.links, point) == 0) {
    const QPoint screen = m_kit.host->mapToGlobal(point);
    m_kit.engine.BuildImportSitesMenu(screen.x(), screen.y(), m_kit.host, 0);
    return;
  }
  const int button = FindHit(m_kit.buttons, point);
  if (button >= 0 && button < std::min(m_tasks.Rows().running, kTaskRows)) m_tasks.CancelRow(button);
}

void CReloadBar::OnReload() {
  // The results of this reload refresh the fields checked now.
  TakeReloadFields();
  const std::int64_t* selection = nullptr;
  int count = 0;
  if (!m_kit.list || FAILED(m_kit.list->GetSelection(1, &selection, &count)) || !selection || count <= 0) return;
  // A copy, because the progress dialog handles events between the searches and the selection can
  // change meanwhile.
  const std::vector<std::int64_t> ids(selection, selection + count);
  CImportMan& engine = m_kit.engine;
  int savedSite = 0;
  {
    CritSecLock lock(engine.Lock());
    savedSite = engine.primarySite;
  }
  QProgressDialog progress(QString(), QApplication::translate("QProgressDialog", "Cancel"), 0, count, m_kit.host);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(500);
  engine.ReadReloadItems(ids, savedSite, [&](const ReloadItem& item) {
    {
      CritSecLock lock(engine.Lock());
      engine.primarySite = item.site;
    }
    progress.setValue(std::min(count, item.step));
    // A modal dialog handles events in setValue, so a press on Cancel is seen here before the item
    // is searched. A refused search answers false as well.
    return !progress.wasCanceled() && m_searcher.SearchOrStop(item.code, item.id, u"ReloadWithASIN");
  });
  progress.setValue(count);
  CritSecLock lock(engine.Lock());
  // The loop left the site of its last item here, so the earlier choice returns whether it
  // finished or was cancelled.
  engine.primarySite = savedSite;
}

}  // namespace kestruneui
