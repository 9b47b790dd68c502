/*
 * Defines plain value types for rectangles, points, sizes and packed colours, built from 32-bit
 * values, with constexpr helpers to pack and split a colour.
 */
#pragma once
// Rectangles, points, sizes and colours in the layouts components share.
#include <cstdint>

#include "platform/hresult.h"

struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const RECT&, const RECT&) = default;
};
struct POINT {
  LONG x = 0, y = 0;
  friend bool operator==(const POINT&, const POINT&) = default;
};
struct SIZE {
  LONG cx = 0, cy = 0;
  friend bool operator==(const SIZE&, const SIZE&) = default;
};

// 0x00BBGGRR
using COLORREF = std::uint32_t;
// Red goes in the low byte: RGB(0x11, 0x22, 0x33) gives 0x00332211.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }

// Components exchange these by memory layout, so a changed field or added padding must fail the
// build.
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);
