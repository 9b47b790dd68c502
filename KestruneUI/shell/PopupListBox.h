#pragma once
// A picker: a small list that drops down under a button, lets the user
// choose one entry with the mouse or the keyboard and answers the chosen
// entry's id, all within one call. The pickers derive from CPopupListBox and
// only fill its entries.
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QWidget;

namespace kestruneui {

// Where the popup opens: from the point, held inside the work area `work`,
// 20t wide and 15t high (t the text height). Near the right edge it opens
// 21t further left; near the bottom it opens higher, keeping t free below.
QRect PickerGeometry(QPoint at, const QRect& work, int t);

// The work area of the screen holding the point, else of the owner's screen.
QRect PickerWorkArea(QPoint at, const QWidget* owner);

struct PickerEntry {
  int image = 0;  // index into the tree pictures
  int id = 0;
  int level = 0;  // indentation, in icon widths
  QString text;
};

class CPopupListBox {
public:
  CPopupListBox() = default;
  CPopupListBox(const CPopupListBox&) = delete;
  CPopupListBox& operator=(const CPopupListBox&) = delete;
  virtual ~CPopupListBox() = default;

  // Opens the popup at the screen point with the entry of currentId selected,
  // runs until the choice is made (Enter, a button released on an entry) or
  // abandoned (Escape, a press outside, the popup closed) and answers the
  // chosen id, or currentId when abandoned or when there are no entries.
  int TrackPopup(QWidget* owner, QPoint at, int currentId);
  // The text of the first entry with the id; "N/A" when none has it.
  QString GetItemTextById(int id) const;
  // The index of the first entry with the id; 0 when none has it.
  int FindIndexById(int id) const;
  const std::vector<PickerEntry>& Entries() const { return m_entries; }

protected:
  // Empties and refills the entries.
  virtual void Fill() = 0;
  // The picture of an entry's image index; the tree pictures by default.
  virtual QIcon EntryIcon(int image) const;

  std::vector<PickerEntry> m_entries;
};

}  // namespace kestruneui
