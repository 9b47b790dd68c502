#pragma once
// System fonts and facts, gathered once when the object is created.
#include "QuorCom.h"
#include "platform/ui/handles.h"

enum SYSINFO : int {
  SYSINFO_FONT_MESSAGE = 0x1001,      // the system's message font
  SYSINFO_FONT_MESSAGEBOLD = 0x1002,  // the same, weight 700
  SYSINFO_FONT_LARGE = 0x1003,        // its face at 18 points, weight 400
  SYSINFO_FONT_LARGEBOLD = 0x1004,    // its face at 18 points, weight 700
  SYSINFO_TEXTHEIGHT = 0x5001,        // text height of the message font, in pixels
  SYSINFO_ISXP = 0x5002,
  SYSINFO_ISXPSP2 = 0x5003,
  SYSINFO_ISVISTA = 0x5004,
  SYSINFO_ISCOMPOSITION = 0x5005,     // 1 while a compositor blends windows
  SYSINFO_ISALPHADISPLAY = 0x5006,    // 1 with a display of 32 bits per pixel or more
};

class ISysInfo : public IRoot {
public:
  // The font (owned by the object) for the four font ids; E_FAIL otherwise.
  virtual HRESULT GetFont(int id, HFONT* out) = 0;
  // The value for ids 0x5001 to 0x5006; E_FAIL otherwise.
  virtual HRESULT GetValue(int id, int* out) = 0;

protected:
  ~ISysInfo() = default;
};
