#pragma once
// Small drawing changes to chosen child controls, applied from inside the
// parent window's message handling: the parent hands each message to
// QuorProcessWindowMessage first and uses its result when it reports one.
#include "QuorCom.h"
#include "platform/ui/handles.h"

enum WESTYLE : int {
  WESTYLE_NOCUSTOMDRAW = 1,  // NM_CUSTOMDRAW answered with CDRF_SKIPDEFAULT
  WESTYLE_WHITEEDIT = 4,     // WM_CTLCOLOREDIT: black text, transparent background, white brush
};

class IWindowEnhancer : public IRoot {
public:
  virtual HRESULT Attach(HWND parent) = 0;
  virtual HRESULT Detach() = 0;
  virtual HRESULT SetControlStyle(HWND control, int style) = 0;
  virtual HRESULT RemoveControl(HWND control) = 0;
  // Keeps a copy of the integers with the control's entry.
  virtual HRESULT SetControlData(HWND control, const int* data, int count) = 0;
  // S_OK with *result set when a style handled the message; E_NOTIMPL
  // otherwise. WM_CTLCOLOREDIT carries the painter in wParam and the control
  // in lParam, and is answered with a brush (HBRUSH).
  virtual HRESULT QuorProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                           LRESULT* result) = 0;

protected:
  ~IWindowEnhancer() = default;
};
