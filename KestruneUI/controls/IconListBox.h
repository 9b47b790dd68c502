#pragma once
// A list whose entries show a 32-pixel icon, a bold title and a grey
// description ("title\ndescription"), and a small helper of the kit: locale
// number formatting. The version of the program's files is
// platform/file_version.h.
#include <QIcon>
#include <QListWidget>
#include <QString>

#include <string>

#include "platform/hresult.h"

namespace kestruneui {

class CIconListBoxCtrl : public QListWidget {
public:
  explicit CIconListBoxCtrl(QWidget* parent = nullptr);
  void SetItemHeight(int height);
  int ItemHeight() const { return m_itemHeight; }
  // Adds an entry; the list keeps the icon (null for none) until it is destroyed.
  int AddEntry(const QString& text, const QIcon& icon = QIcon());

private:
  int m_itemHeight = 32;
};

// The value ("1234.5", written with "." whatever the locale) formatted with
// the default QLocale's separators and grouping, keeping its fraction
// digits; a value that is not a plain number comes back unchanged.
std::u16string& FormatLocaleNumber(std::u16string& out, const std::u16string& value);

}  // namespace kestruneui
