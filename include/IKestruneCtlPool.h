#pragma once
// The control pool: owns the library's child controls and lets every part of
// the system address them by control kind and control id. Published as
// "IKestruneCtlPool" by the user-interface client.
#include <cstdint>

#include "QuorCom.h"
#include "platform/diag.h"

using CtlKind = std::int32_t;
constexpr CtlKind CTLKIND_TOOLBAR = 1;
constexpr CtlKind CTLKIND_TOOLBARTREE = 2;
constexpr CtlKind CTLKIND_TOOLBARHTML = 3;
constexpr CtlKind CTLKIND_TREE = 4;
constexpr CtlKind CTLKIND_LIST = 5;
constexpr CtlKind CTLKIND_HTML = 6;
constexpr CtlKind CTLKIND_BOTTOMPANE = 7;
constexpr CtlKind CTLKIND_TAG = 8;
constexpr CtlKind CTLKIND_ITEMEXTRA = 11;
constexpr CtlKind CTLKIND_COPYMAN = 12;
constexpr CtlKind CTLKIND_SEARCHBAND = 13;
constexpr CtlKind CTLKIND_LOCATIONBAND = 14;
constexpr CtlKind CTLKIND_NAVBUTTON = 15;

// Control ids: the keys under which the pool keeps its controls.
constexpr UINT IDC_TOOLBAR = 0xE800;
constexpr UINT IDC_TOOLBARTREE = 0x9002;
constexpr UINT IDC_TOOLBARHTML = 0x9003;
constexpr UINT IDC_TREE = 0x9004;
constexpr UINT IDC_LIST = 0x9005;
constexpr UINT IDC_HTML = 0x9006;
constexpr UINT IDC_BOTTOMPANE = 0x9007;
constexpr UINT IDC_TAG = 0x9008;
constexpr UINT IDC_ITEMEXTRA = 0x9009;
constexpr UINT IDC_COPYMAN = 0x900A;
constexpr UINT IDC_SEARCHBAND = 0x900B;
constexpr UINT IDC_LOCATIONBAND = 0x900C;
constexpr UINT ID_NAVIGATE_BACK = 40035;
constexpr UINT ID_NAVIGATE_FORWARD = 40036;

class IKestruneCtlPool : public IRoot {
public:
  virtual HRESULT CreateControl(HWND parent, CtlKind kind, UINT id) = 0;
  virtual HRESULT AttachControl(HWND existing, CtlKind kind, UINT id, int value) = 0;
  // The control's window; E_FAIL and `window` untouched when the pool has no
  // control of that kind and id.
  virtual HRESULT GetControlWindow(CtlKind kind, UINT id, HWND* window) = 0;
  virtual HRESULT SendControlMessage(CtlKind kind, UINT id, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual HRESULT BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  // Enter and leave the pool's lock, held by callers that read state shared
  // with worker threads around a pool call.
  virtual HRESULT Lock() = 0;
  virtual HRESULT Unlock() = 0;
};
