/*
 * Makes or takes over a control's window and lets it go again in the matching way.
 */
#include "PoolControl.h"

#include "ControlTable.h"

namespace kestruneui {

CPoolControl::~CPoolControl() {
  // The guarded pointer is null when the window was never made or is already destroyed, and then
  // nothing is left to release.
  if (!m_window) return;
  if (m_attached)
    plat::UnsubclassWindow(m_window.data());
  else
    delete m_window.data();
}

void CPoolControl::Create(HWND parent, UINT id, const ControlClass& row) {
  QWidget* window = CreateControlWindow(parent, id, row);
  // A failed creation leaves the pointer null, so IsWindow answers false.
  if (window) {
    window->setObjectName(QString::fromUtf16(row.windowClass));
    window->setProperty(kControlIdProperty, id);
  }
  m_window = window;
  m_attached = false;
}

void CPoolControl::Attach(HWND existing) {
  m_window = existing;
  m_attached = existing != nullptr;
  if (existing) plat::SubclassWindow(existing, this);
}

bool CPoolControl::ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

}  // namespace kestruneui
