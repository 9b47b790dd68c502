#pragma once
// Window message ids and the records some of them carry, with their Windows
// values, so components keep the ids they were written with.
#include <cstdint>

#include "platform/geometry.h"
#include "platform/hresult.h"
#include "platform/ui/handles.h"

using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;

// A message as a message loop takes it from its queue, handed to the windows'
// pre-translation filters before it is dispatched.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

enum : UINT {
  WM_NOTIFY = 0x004E,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_CTLCOLOREDIT = 0x0133,
  WM_CTLCOLORSTATIC = 0x0138,
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

// The close request and the hand-off of a second start: WM_COPYDATA carries
// a COPYDATASTRUCT (lParam points to it), valid only during the call.
enum : UINT { WM_CLOSE = 0x0010, WM_COPYDATA = 0x004A };
struct COPYDATASTRUCT {
  UINT_PTR dwData;
  DWORD cbData;
  void* lpData;
};

// Header of every WM_NOTIFY record (lParam points to it).
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// Notification codes are small negative numbers stored unsigned.
constexpr UINT NM_FIRST = 0u;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12u;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x4;

constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
