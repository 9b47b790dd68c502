/*
 * Turns a stored field set into a checkable list and reads the edited list back. InitFieldList
 * builds the rows from the ids, the orders and the candidates of a kind, then wires the buttons
 * and the list's signals to the owner; it has to run before MoveItem. ButtonCommand changes the
 * rows in place. The rows themselves hold the state, each with its field id under a user role, and
 * GetFieldSetAndOrder derives the stored pair from them.
 */
#include "FieldsetUI.h"

#include <QAbstractButton>

#include <algorithm>

#include "platform/strcmp.h"

namespace kestruneui::panes {
namespace {

constexpr int kFieldRole = Qt::UserRole;

// Both ends are included, and the result ascends by the numeric value of FieldId.
std::vector<FieldId> Range(FieldId first, FieldId last) {
  std::vector<FieldId> fields;
  for (auto id = static_cast<std::uint32_t>(first); id <= static_cast<std::uint32_t>(last); ++id)
    fields.push_back(static_cast<FieldId>(id));
  return fields;
}

std::vector<FieldId> Without(std::vector<FieldId> fields, std::initializer_list<FieldId> removed) {
  std::erase_if(fields, [&](FieldId id) { return std::find(removed.begin(), removed.end(), id) != removed.end(); });
  return fields;
}

// An id added between KFIELD_SUBID and KFIELD_PLOT joins this list, and through it ColumnFields,
// unless it is excluded by name.
std::vector<FieldId> ExportFields() {
  return Without(Range(KFIELD_SUBID, KFIELD_PLOT),
                 {KFIELD_ICON, KFIELD_IMAGEURLSMALL, KFIELD_IMAGEURLMEDIUM, KFIELD_CRRATING, KFIELD_CRSUMMARY,
                  KFIELD_AMAZONOFFERLSTID, KFIELD_AMAZONPRICE, KFIELD_AMAZONAVAIL, KFIELD_LOWESTNEWPRICE,
                  KFIELD_TOTALNEW, KFIELD_LOWESTUSEDPRICE, KFIELD_TOTALUSED, KFIELD_CUSTOMSTATUS,
                  KFIELD_STATUSTARGET, KFIELD_STATUSBEGINDATE, KFIELD_STATUSENDDATE});
}

std::vector<FieldId> ColumnFields() {
  return Without(ExportFields(), {KFIELD_SUBID, KFIELD_AMAZONSITE, KFIELD_DETAILURL, KFIELD_IMAGEURLLARGE,
                                  KFIELD_DESCRIPTION, KFIELD_TRACKS, KFIELD_CRCOMMENT, KFIELD_CUSTOMFIELDS,
                                  KFIELD_NOTES, KFIELD_FILELIST, KFIELD_TAG, KFIELD_PLOT});
}

std::vector<FieldId> ReloadFields() {
  std::vector<FieldId> fields = {KFIELD_TITLE, KFIELD_NUMMEDIA, KFIELD_MEDIA,         KFIELD_PUBLISHER,
                                 KFIELD_RELEASEDATE, KFIELD_GROUP, KFIELD_DETAILURL, KFIELD_UPC,
                                 KFIELD_EAN, KFIELD_IMAGEURLLARGE, KFIELD_DESCRIPTION};
  for (FieldId id : Without(Range(KFIELD_ASPECTRATIO, KFIELD_PLATFORMS), {KFIELD_ORIGINALTITLE}))
    fields.push_back(id);
  for (FieldId id : {KFIELD_LISTPRICE, KFIELD_SUBJECTS, KFIELD_SALESRANK, KFIELD_MPN, KFIELD_CREATOR,
                     KFIELD_PACKAGEDIMENSIONS, KFIELD_DEWEYDECIMALNUMBER})
    fields.push_back(id);
  return fields;
}

int FieldOf(const QListWidgetItem* item) { return item->data(kFieldRole).toInt(); }

}  // namespace

std::vector<FieldId> FieldSetCandidates(int kind) {
  switch (kind) {
    case FIELDSETKIND_EXPORT: return ExportFields();
    case FIELDSETKIND_COLUMNS: return ColumnFields();
    case FIELDSETKIND_RELOAD: return ReloadFields();
    default: return {};
  }
}

CFieldsetUI::CFieldsetUI()
    : m_catalogue(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {}

void CFieldsetUI::InitFieldList(QListWidget* list, const std::vector<int>& ids, const std::vector<int>& orders,
                                int kind) {
  m_list = list;
  m_list->clear();
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  const auto add = [&](int field, bool checked) {
    const char16_t* name = nullptr;
    // A field without a name gets no row, and without a catalogue the list stays empty.
    // GetCheckedFields cannot return a field that has no row.
    if (!m_catalogue || FAILED(m_catalogue->GetFieldName(static_cast<FieldId>(field), 0, &name)) || !name) return;
    auto* item = new QListWidgetItem(QString::fromUtf16(name), m_list);
    item->setData(kFieldRole, field);
    // The title is always shown.
    if (field != static_cast<int>(KFIELD_TITLE)) item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  std::vector<int> shown;
  const auto show = [&](int field) {
    // A repeated field keeps its first place.
    if (std::find(shown.begin(), shown.end(), field) != shown.end()) return;
    shown.push_back(field);
    add(field, true);
  };
  // Positions outside ids are skipped. With ids 3, 5, 9 and orders 2, 0 this loop shows 9 and 3,
  // and the loop over ids then appends 5.
  for (int position : orders)
    if (position >= 0 && position < static_cast<int>(ids.size())) show(ids[position]);
  // Stored fields no order names follow in stored order, as the item list
  // shows them.
  for (int field : ids) show(field);
  for (FieldId candidate : FieldSetCandidates(kind)) {
    if (std::find(ids.begin(), ids.end(), static_cast<int>(candidate)) != ids.end()) continue;
    add(static_cast<int>(candidate), false);
  }
  // The unchecked candidates alphabetically, after the checked fields.
  std::vector<QListWidgetItem*> unchecked;
  // Walking up from the bottom keeps the rows still to be visited in place when takeItem removes
  // one. A taken item belongs to no list until addItem hands it back.
  for (int row = m_list->count() - 1; row >= 0; --row)
    if (m_list->item(row)->checkState() == Qt::Unchecked) unchecked.push_back(m_list->takeItem(row));
  std::stable_sort(unchecked.begin(), unchecked.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
    return StrCmpIW(a->text().toStdU16String(), b->text().toStdU16String()) < 0;
  });
  for (QListWidgetItem* item : unchecked) m_list->addItem(item);
  if (m_list->count() > 0) {
    m_list->setCurrentRow(0);
    m_list->scrollToItem(m_list->item(0));
  }
  // One set of connections, to the list of the last fill.
  for (const QMetaObject::Connection& connection : m_connections) QObject::disconnect(connection);
  m_connections.clear();
  // The buttons are looked up by object name below the list's window, so the list must already sit
  // in that window. A button that is not found is left unconnected.
  QWidget* owner = m_list->window();
  for (int id : {IDC_FIELD_UP, IDC_FIELD_DOWN, IDC_FIELD_SHOW, IDC_FIELD_HIDE})
    if (auto* button = owner->findChild<QAbstractButton*>(QString::number(id)))
      m_connections.push_back(
          QObject::connect(button, &QAbstractButton::clicked, m_list, [this, id] { ButtonCommand(id); }));
  m_connections.push_back(
      QObject::connect(m_list, &QListWidget::itemSelectionChanged, m_list, [this] { OnFieldListChanged(); }));
  m_connections.push_back(
      QObject::connect(m_list, &QListWidget::itemChanged, m_list, [this] { OnFieldListChanged(); }));
}

int CFieldsetUI::GetCheckedFields(std::vector<int>& ids) const {
  ids.clear();
  if (!m_list) return 1;
  // Rows are read from top to bottom, so an unchecked row between checked ones leaves no gap in
  // the result.
  for (int row = 0; row < m_list->count(); ++row)
    if (m_list->item(row)->checkState() != Qt::Unchecked) ids.push_back(FieldOf(m_list->item(row)));
  return 1;
}

// Inverts the reading in InitFieldList. If the checked rows show 9, 3, 5, ids becomes 3, 5, 9 and
// orders becomes 2, 0, 1, since 9 sits at index 2. This relies on one row per field, which the
// duplicate check during the fill ensures.
int CFieldsetUI::GetFieldSetAndOrder(std::vector<int>& ids, std::vector<int>& orders) const {
  std::vector<int> display;
  GetCheckedFields(display);
  ids = display;
  std::sort(ids.begin(), ids.end());
  orders.clear();
  for (int field : display)
    orders.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), field) - ids.begin()));
  return 1;
}

void CFieldsetUI::MoveItem(int a, int b) {
  if (a == b || a < 0 || b < 0 || a >= m_list->count() || b >= m_list->count()) return;
  // The swap raises no list signals; ButtonCommand tells the owner afterwards.
  const QSignalBlocker blocker(m_list);
  const int low = std::min(a, b), high = std::max(a, b);
  const bool lowSelected = m_list->item(low)->isSelected(), highSelected = m_list->item(high)->isSelected();
  const int current = m_list->currentRow();
  // The higher row is taken first so that the lower index still holds, and the lower position is
  // refilled first so that the higher one is right again. For rows 1 and 3 of five, the insert at
  // 1 pushes the last item to row 3, and the insert at 3 lands before it.
  QListWidgetItem* highItem = m_list->takeItem(high);
  QListWidgetItem* lowItem = m_list->takeItem(low);
  m_list->insertItem(low, highItem);
  m_list->insertItem(high, lowItem);
  // Taking an item drops it from the selection, which is therefore put back here; the check state
  // travels with the item.
  highItem->setSelected(highSelected);
  lowItem->setSelected(lowSelected);
  // The current row follows its item, and NoUpdate keeps the selection just restored.
  if (current == low || current == high)
    m_list->setCurrentRow(current == low ? high : low, QItemSelectionModel::NoUpdate);
}

LRESULT CFieldsetUI::ButtonCommand(int id) {
  const QList<QListWidgetItem*> selected = m_list ? m_list->selectedItems() : QList<QListWidgetItem*>();
  int row = -1;
  // The order of selectedItems is not relied on, so the topmost row is searched for.
  for (QListWidgetItem* item : selected)
    row = row < 0 ? m_list->row(item) : std::min(row, m_list->row(item));
  if (row >= 0) {
    switch (id) {
      case IDC_FIELD_UP:
        if (row > 0) MoveItem(row, row - 1);
        break;
      case IDC_FIELD_DOWN:
        if (row + 1 < m_list->count()) MoveItem(row, row + 1);
        break;
      case IDC_FIELD_SHOW:
      case IDC_FIELD_HIDE:
        // A real change of state emits itemChanged, so the owner gets OnFieldListChanged before
        // OnFieldButton.
        m_list->item(row)->setCheckState(id == IDC_FIELD_SHOW ? Qt::Checked : Qt::Unchecked);
        break;
      default:
        break;
    }
  }
  // The owner is told even when nothing was selected or the row was already at the edge.
  return OnFieldButton(id);
}

}  // namespace kestruneui::panes
