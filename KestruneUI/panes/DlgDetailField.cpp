/*
 * Reads and writes the list's column set for whichever view is current. A set is two int arrays of
 * equal length: ids holds the fields, and orders holds indexes into ids in display order.
 * CurrentPlace decides from the organize mode and the tree selection whether they live in an
 * option pair or in a category node, and LoadFieldSet and SaveFieldSet both follow it. The dialog
 * edits the set through the inherited field chooser and saves on OK, while ToggleField changes one
 * field directly and needs no filled list.
 */
#include "DlgDetailField.h"

#include <QBoxLayout>
#include <QPushButton>

#include <algorithm>
#include <cstring>

#include "QuorPublished.h"
#include "platform/diag.h"
#include "platform/format.h"

namespace kestruneui::panes {
namespace {

// These nodes share one option pair; any other selected node is treated as a category with its own
// set.
bool IsQuickViewNode(int node) {
  return node == NODE_UNFILED || node == NODE_WITHSTATUS || node == NODE_FAVORITES || node == NODE_HOLDING;
}

// Copies the values, so the caller keeps no pointer into the option buffer. On failure or an empty
// buffer, out stays as it was; LoadFieldSet therefore clears its arrays beforehand.
void ReadArray(IKestruneInfo* options, InfoBufferOption id, std::vector<int>& out) {
  void* data = nullptr;
  int count = 0;
  if (!options || FAILED(options->GetBuffer(id, &data, &count)) || !data || count <= 0) return;
  const int* values = static_cast<const int*>(data);
  out.assign(values, values + count);
}

}  // namespace

CDlgDetailField::CDlgDetailField(QWidget* parent)
    : CPaneDialog(parent),
      m_options(quor::Find<IKestruneInfo>()),
      m_pool(quor::Find<IKestruneCtlPool>()),
      m_tree(quor::Find<IKestruneTreeController>()) {
  // Keeps a pointer to the option itself, not its value, so each CurrentPlace call reads the mode
  // in force at that moment.
  if (m_options) m_options->GetIntPtr(InfoIntOption::OrganizeMode, &m_organizeMode);
  setWindowTitle(tr("Columns"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_list = Name(new QListWidget(this), IDC_FIELDLIST);
  row->addWidget(m_list, 1);
  auto* buttons = new QVBoxLayout;
  const std::pair<int, QString> commands[] = {{IDC_FIELD_UP, tr("Move up")},
                                              {IDC_FIELD_DOWN, tr("Move down")},
                                              {IDC_FIELD_SHOW, tr("Show")},
                                              {IDC_FIELD_HIDE, tr("Hide")}};
  // The chooser connects these buttons itself.
  for (const auto& [id, text] : commands) buttons->addWidget(Name(new QPushButton(text, this), id));
  buttons->addStretch(1);
  row->addLayout(buttons);
  layout->addLayout(row, 1);
  AddOkCancel(layout);
}

// The two options are set only for Place::Options, and node only in mode 0 with a selection.
// Callers may use just the outputs that belong to the returned place.
CDlgDetailField::Place CDlgDetailField::CurrentPlace(InfoBufferOption& idsOption, InfoBufferOption& ordersOption,
                                                     int& node) const {
  // A missing option gives -1, which falls to the default and means no place.
  switch (m_organizeMode ? *m_organizeMode : -1) {
    case 0: {
      int* selection = nullptr;
      if (!m_tree || FAILED(m_tree->GetSelection(1, &selection)) || !selection) return Place::None;
      node = *selection;
      if (!IsQuickViewNode(node)) return Place::Category;
      idsOption = InfoBufferOption::QuickviewDVFieldSet;
      ordersOption = InfoBufferOption::QuickviewDVFieldSetOrder;
      return Place::Options;
    }
    case 1:
      idsOption = InfoBufferOption::StatusModeDVFieldSet;
      ordersOption = InfoBufferOption::StatusModeDVFieldSetOrder;
      return Place::Options;
    case 2:
      idsOption = InfoBufferOption::TagModeDVFieldSet;
      ordersOption = InfoBufferOption::TagModeDVFieldSetOrder;
      return Place::Options;
    default:
      return Place::None;
  }
}

void CDlgDetailField::LoadFieldSet(std::vector<int>& ids, std::vector<int>& orders) {
  ids.clear();
  orders.clear();
  InfoBufferOption idsOption{}, ordersOption{};
  int node = 0;
  switch (CurrentPlace(idsOption, ordersOption, node)) {
    case Place::Options:
      ReadArray(m_options, idsOption, ids);
      ReadArray(m_options, ordersOption, orders);
      return;
    case Place::Category:
      // m_tree needs no test here: CurrentPlace returns Category only after using it successfully.
      for (auto [what, out] : {std::pair{NODEARRAY_FIELDSET, &ids}, std::pair{NODEARRAY_FIELDORDER, &orders}}) {
        const int* values = nullptr;
        int count = 0;
        if (SUCCEEDED(m_tree->GetNodeArray(TREEKIND_CATEGORY, node, what, &values, &count)) && values && count > 0)
          out->assign(values, values + count);
      }
      return;
    case Place::None:
      return;
  }
}

void CDlgDetailField::SaveFieldSet(const std::vector<int>& ids, const std::vector<int>& orders) {
  if (ids.size() != orders.size()) return;
  const int count = static_cast<int>(ids.size());
  InfoBufferOption idsOption{}, ordersOption{};
  int node = 0;
  switch (CurrentPlace(idsOption, ordersOption, node)) {
    case Place::Options:
      if (!m_options) return;
      for (auto [option, values] : {std::pair{idsOption, &ids}, std::pair{ordersOption, &orders}}) {
        void* data = nullptr;
        int size = 0;
        // With an empty set the buffer is resized to nothing and there is no data to copy.
        if (FAILED(m_options->ResizeBuffer(option, static_cast<unsigned>(count))) || count == 0) continue;
        // The buffer is fetched after the resize, so the pointer belongs to the new size. That
        // size counts ints, not bytes: for five columns size must be 5, while memcpy gets 5 *
        // sizeof(int).
        if (SUCCEEDED(m_options->GetBuffer(option, &data, &size)) && data && size == count)
          std::memcpy(data, values->data(), values->size() * sizeof(int));
      }
      return;
    case Place::Category:
      // A node that is not a category takes no set, and nothing is written.
      if (FAILED(m_tree->SetNodeArray(TREEKIND_CATEGORY, node, NODEARRAY_FIELDSET, ids.data(), count)) ||
          FAILED(m_tree->SetNodeArray(TREEKIND_CATEGORY, node, NODEARRAY_FIELDORDER, orders.data(), count)))
        return;
      // Reached only when the node has accepted both arrays, so a half-updated pair is not saved
      // from here.
      m_tree->SaveCategories(1, nullptr, nullptr, nullptr, nullptr, 0);
      return;
    case Place::None:
      return;
  }
}

void CDlgDetailField::ReloadList() {
  if (m_pool) m_pool->SendControlMessage(CTLKIND_LIST, IDC_LIST, UWM_LIST_RELOAD, 0, 0);
}

// Uses neither m_list nor the buttons, so it works without OnInitDialog.
void CDlgDetailField::ToggleField(int field) {
  std::vector<int> ids, orders;
  LoadFieldSet(ids, orders);
  const auto found = std::find(ids.begin(), ids.end(), field);
  if (found != ids.end()) {
    const int index = static_cast<int>(found - ids.begin());
    ids.erase(found);
    // Removing an id shifts the later ones down, so the orders must follow. With orders {2, 0, 1}
    // and index 0 removed, the entry 0 goes, leaving {2, 1}, and both are lowered to {1, 0}.
    // Without this they would point at the wrong field or past the end.
    std::erase(orders, index);
    for (int& order : orders)
      if (order > index) --order;
  } else {
    ids.push_back(field);
    // The old length is the index of the id just appended. Two columns give the new entry 2,
    // placed last in display order.
    orders.push_back(static_cast<int>(orders.size()));
  }
  SaveFieldSet(ids, orders);
  ReloadList();
}

void CDlgDetailField::OnInitDialog() {
  std::vector<int> ids, orders;
  LoadFieldSet(ids, orders);
  InitFieldList(m_list, ids, orders, FIELDSETKIND_COLUMNS);
  OnFieldButton(0);
}

// All four buttons need exactly one selected row. The title column can be moved but neither shown
// nor hidden here.
void CDlgDetailField::UpdateButtons() {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  const bool one = selected.size() == 1;
  const int row = one ? m_list->row(selected.front()) : -1;
  const bool title = one && selected.front()->data(Qt::UserRole).toInt() == static_cast<int>(KFIELD_TITLE);
  const bool checked = one && selected.front()->checkState() != Qt::Unchecked;
  Button(IDC_FIELD_UP)->setEnabled(one && row > 0);
  Button(IDC_FIELD_DOWN)->setEnabled(one && row < m_list->count() - 1);
  Button(IDC_FIELD_SHOW)->setEnabled(one && !title && !checked);
  Button(IDC_FIELD_HIDE)->setEnabled(one && !title && checked);
}

LRESULT CDlgDetailField::OnFieldListChanged() {
  UpdateButtons();
  return 0;
}

// Also serves OnInitDialog, which passes 0 to set the initial button states; the argument is
// ignored.
LRESULT CDlgDetailField::OnFieldButton(int) {
  UpdateButtons();
  Button(IDOK)->setEnabled(true);
  return 0;
}

void CDlgDetailField::OnCommand(int id) {
  if (id == IDOK) {
    std::vector<int> ids, orders;
    GetFieldSetAndOrder(ids, orders);
    // The assembled line is passed as an argument, not as the format string. Ids are printed in
    // hexadecimal and orders in decimal.
    const auto debugLine = [](std::u16string_view head, std::u16string_view format, const std::vector<int>& values) {
      std::u16string line(head), piece;
      for (int value : values)
        if (plat::Format(piece, format, value)) line += piece;
      plat::DebugPrint(u"%s\r\n", line);
    };
    debugLine(u"vlNewSet: ", u"%#x ", ids);
    debugLine(u"vlNewOrder: ", u"%d ", orders);
    SaveFieldSet(ids, orders);
    ReloadList();
  }
  // Both commands close the dialog with their own id as the result; Cancel gets here without
  // having touched the stored set.
  if (id == IDOK || id == IDCANCEL) done(id);
}

}  // namespace kestruneui::panes
