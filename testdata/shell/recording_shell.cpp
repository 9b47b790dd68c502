#include "recording_shell.h"

#include "QuorPublished.h"
#include "platform/variant.h"

namespace shelltest {

bool RecordingWindow::ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  Message record{message, wParam, lParam, {}};
  if (message == WM_FRAME_REPLACEIMAGE && lParam)
    record.text = plat::BstrView(reinterpret_cast<BSTR>(lParam));
  messages.push_back(std::move(record));
  result = 0;
  return true;
}

HRESULT RecordingFrame::GetWindowHandle(HWND* window) {
  *window = &this->window;
  return S_OK;
}

HRESULT RecordingPool::AttachControl(HWND existing, CtlKind kind, UINT id, int) {
  windows[{kind, id}] = existing;
  return S_OK;
}

HRESULT RecordingPool::GetControlWindow(CtlKind kind, UINT id, HWND* window) {
  const auto found = windows.find({kind, id});
  if (found == windows.end()) return E_FAIL;
  *window = found->second;
  return S_OK;
}

HRESULT RecordingPool::SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!windows.count({kind, id})) return E_FAIL;
  sent.push_back({kind, id, msg, wParam});
  if (kind == CTLKIND_BOTTOMPANE && msg == 0x1407 && lParam) *reinterpret_cast<VARIANT_BOOL*>(lParam) = paneAnswer;
  return S_OK;
}

PublishedShell::PublishedShell() {
  if ((m_previousFrame = quor::Find<IKestruneFrame>())) quor::Unpublish<IKestruneFrame>();
  quor::Publish<IKestruneFrame>(&frame);
  quor::Publish<IKestruneCtlPool>(&pool);
}

PublishedShell::~PublishedShell() {
  quor::Unpublish<IKestruneFrame>();
  quor::Unpublish<IKestruneCtlPool>();
  if (m_previousFrame) quor::Publish<IKestruneFrame>(m_previousFrame);
}

}  // namespace shelltest
