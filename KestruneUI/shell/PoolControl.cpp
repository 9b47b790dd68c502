#include "PoolControl.h"

#include "ControlTable.h"

namespace kestruneui {
namespace {

class CPlaceholderWindow final : public plat::MessageWindow<QWidget> {
public:
  using MessageWindow::MessageWindow;
  bool ProcessWindowMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

}  // namespace

CPoolControl::~CPoolControl() {
  if (!m_window) return;
  if (m_attached)
    plat::UnsubclassWindow(m_window.data());
  else
    delete m_window.data();
}

void CPoolControl::Create(HWND parent, UINT id, const ControlClass& row) {
  QWidget* window = CreateControlWindow(parent, id, row);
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

QWidget* CPlaceholderControl::CreateControlWindow(HWND parent, UINT, const ControlClass& row) {
  auto* window = new CPlaceholderWindow(parent);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, Qt::white);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->setVisible((row.style & WS_VISIBLE) != 0);
  return window;
}

}  // namespace kestruneui
