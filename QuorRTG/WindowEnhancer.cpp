/*
 * A style is kept for each registered control and decides how two of the parent's messages are
 * answered: custom drawing in WM_NOTIFY can be suppressed, and WM_CTLCOLOREDIT can be given a
 * white background. S_OK means that the result is filled in, while E_NOTIMPL means that the
 * message was not handled here. Nothing is answered until Attach has named the parent, but styles
 * can be set before that, and Detach keeps them.
 */
#include "WindowEnhancer.h"

#include <QPainter>

#include <algorithm>

#include "platform/diag.h"
#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"

namespace QuorRTG {

HRESULT CWindowEnhancer::Attach(HWND parent) {
  m_parent = parent;
  return S_OK;
}

HRESULT CWindowEnhancer::Detach() {
  m_parent = nullptr;
  return S_OK;
}

HRESULT CWindowEnhancer::SetControlStyle(HWND control, int style) {
  // Makes the entry if it is missing, so style and data can be set in either order.
  m_controls[control].style = style;
  return S_OK;
}

HRESULT CWindowEnhancer::RemoveControl(HWND control) {
  m_controls.erase(control);
  return S_OK;
}

HRESULT CWindowEnhancer::SetControlData(HWND control, const int* data, int count) {
  if (count > 0 && !data) return E_FAIL;
  // A count of zero or less empties the stored data; a null pointer is fine then, because the
  // range is empty.
  m_controls[control].data.assign(data, data + std::max(0, count));
  return S_OK;
}

HRESULT CWindowEnhancer::QuorProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                  LRESULT* result) {
  if (message == WM_NOTIFY) OutputDebugStringW(u"CWindowEnhancer::QuorProcessWindowMessage with WM_NOTIFY\n");
  if (!m_parent || window != m_parent || !result) return E_NOTIMPL;

  const auto* notify = message == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
  // WM_NOTIFY names the control in its header and WM_CTLCOLOREDIT in lParam itself; other messages
  // leave it null and are refused below.
  HWND control = notify ? notify->hwndFrom : message == WM_CTLCOLOREDIT ? reinterpret_cast<HWND>(lParam) : nullptr;
  const auto entry = m_controls.find(control);
  if (!control || entry == m_controls.end()) return E_NOTIMPL;

  if (entry->second.style == WESTYLE_NOCUSTOMDRAW && notify && notify->code == NM_CUSTOMDRAW) {
    *result = CDRF_SKIPDEFAULT;
    return S_OK;
  }
  if (entry->second.style == WESTYLE_WHITEEDIT && message == WM_CTLCOLOREDIT) {
    if (auto* painter = reinterpret_cast<QPainter*>(wParam)) {
      painter->setPen(Qt::black);
      painter->setBackgroundMode(Qt::TransparentMode);
    }
    *result = reinterpret_cast<LRESULT>(GetStockBrush(WHITE_BRUSH));
    return S_OK;
  }
  return E_NOTIMPL;
}

}  // namespace QuorRTG
