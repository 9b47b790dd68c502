#pragma once
// An editable combo box that knows whether its text was picked from the list
// or typed: Qt keeps a stale current index after typing, so the index alone
// cannot tell an existing entry from a new name.
#include <QComboBox>

namespace kestruneui::panes {

class CPickOrTypeCombo : public QComboBox {
public:
  explicit CPickOrTypeCombo(QWidget* parent);
  // True when the text is the list entry the user chose last.
  bool IsPicked() const { return m_picked && currentIndex() >= 0; }
  // The item data of the picked entry; invalid when the text was typed.
  QVariant PickedData() const { return IsPicked() ? currentData() : QVariant(); }
  void Reset();
  // Chooses the entry as if the user had picked it (none for -1).
  void Pick(int index);

private:
  bool m_picked = false;
};

}  // namespace kestruneui::panes
