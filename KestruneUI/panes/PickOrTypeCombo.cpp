/*
 * Keeps m_picked in step with the user: choosing an entry sets it and typing clears it, while
 * Reset and Pick set it themselves because changes made in code fire neither signal.
 */
#include "PickOrTypeCombo.h"

#include <QLineEdit>

namespace kestruneui::panes {

CPickOrTypeCombo::CPickOrTypeCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  connect(this, &QComboBox::activated, this, [this] { m_picked = true; });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { m_picked = false; });
}

void CPickOrTypeCombo::Reset() {
  clear();
  clearEditText();
  m_picked = false;
}

void CPickOrTypeCombo::Pick(int index) {
  setCurrentIndex(index);
  m_picked = index >= 0;
}

}  // namespace kestruneui::panes
