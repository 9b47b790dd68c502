#pragma once
// The item list's one model: rows are the controller's display rows, columns
// the details mode's fields. The row count changes only when a load
// completes (a reset); every text is read from the controller when a view
// asks, which it may do at any time, also while the controller loads.
#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <vector>

#include "IKestruneItemListController.h"
#include "KestruneFields.h"

namespace kestruneui {

class CListModel final : public QAbstractTableModel {
public:
  CListModel(IKestruneItemListController* controller, QString loadingText, QObject* parent = nullptr);

  // The count of a completed load; a failed count (-1) is an empty list.
  void SetRowCount(int count);
  // The details columns in display order; the other modes show the first.
  void SetColumns(std::vector<FieldId> fields, std::vector<QString> names);
  const std::vector<FieldId>& Columns() const { return m_columns; }
  // The record of a display row; null outside the list or while loading.
  IKestruneRecord* RecordAt(int row) const;
  // The picture of a row's first column (the category icon of the list and
  // details modes); none when unset.
  void SetDecoration(std::function<QVariant(int row)> decoration) { m_decoration = std::move(decoration); }
  // Repaints rows first..last of every view.
  void RowsChanged(int first, int last);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  IKestruneItemListController* m_controller;
  QString m_loadingText;
  int m_rows = 0;
  std::vector<FieldId> m_columns{KFIELD_TITLE};
  std::vector<QString> m_names{QString()};
  std::function<QVariant(int)> m_decoration;
};

// A record's 64-bit id; false when it has none.
bool RecordId(IKestruneRecord* record, std::int64_t* id);

}  // namespace kestruneui
