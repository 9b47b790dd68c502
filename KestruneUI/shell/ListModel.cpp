/*
 * Presents the controller's records to Qt as a table without keeping any of them: the model stores
 * just the row count, the columns and their names. Each request for text fetches the record by its
 * row and reads the field of the column. Row and column changes go through a model reset, so
 * attached views drop their old indexes.
 */
#include "ListModel.h"

#include <algorithm>

namespace kestruneui {

CListModel::CListModel(IKestruneItemListController* controller, QString loadingText, QObject* parent)
    : QAbstractTableModel(parent), m_controller(controller), m_loadingText(std::move(loadingText)) {}

void CListModel::SetRowCount(int count) {
  beginResetModel();
  // A count of -1, which a load reports when the number is unknown, becomes an empty list.
  m_rows = std::max(count, 0);
  endResetModel();
}

void CListModel::SetColumns(std::vector<FieldId> fields, std::vector<QString> names) {
  beginResetModel();
  m_columns = std::move(fields);
  m_names = std::move(names);
  endResetModel();
}

IKestruneRecord* CListModel::RecordAt(int row) const {
  IKestruneRecord* record = nullptr;
  // The row is checked against the model's own count before the controller is asked, and a failure
  // gives null, which callers must expect.
  if (row < 0 || row >= m_rows || !m_controller || FAILED(m_controller->GetRecordAt(row, &record))) return nullptr;
  return record;
}

// Takes ranges that reach past the ends and trims them: with 10 rows, 8 to 20 becomes 8 to 9. A
// range wholly outside signals nothing.
void CListModel::RowsChanged(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, m_rows - 1);
  if (first <= last) emit dataChanged(index(first, 0), index(last, columnCount() - 1));
}

int CListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int CListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Answered ahead of the busy test, so the decoration callback also runs during a load and must
  // cope with that.
  if (role == Qt::DecorationRole && index.column() == 0 && m_decoration) return m_decoration(index.row());
  if (role != Qt::DisplayRole) return {};
  int bits = 0;
  // During a load each cell shows the loading text and no record is fetched.
  if (m_controller && SUCCEEDED(m_controller->GetBusyState(&bits, nullptr)) && (bits & ILC_BUSY_LOADING))
    return m_loadingText;
  IKestruneRecord* record = RecordAt(index.row());
  const char16_t* text = nullptr;
  if (!record || index.column() >= columnCount() ||
      FAILED(record->GetString(m_columns[static_cast<size_t>(index.column())], &text)) || !text)
    return {};
  return QString::fromUtf16(text);
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  // The section is checked against the fields, not the names, so SetColumns needs a name for each
  // field.
  return m_names[static_cast<size_t>(section)];
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
}

bool RecordId(IKestruneRecord* record, std::int64_t* id) {
  return record && SUCCEEDED(record->GetInt64(KFIELD_ID, id));
}

}  // namespace kestruneui
