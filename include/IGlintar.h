#pragma once
// The barcode decoder: reads an EAN-13 or UPC-A symbol from one camera frame.
#include "QuorCom.h"

// Kind of a decoded code; 0 means no code.
enum GLINTARCODE : int {
  GLINTARCODE_UPCA = 1,    // twelve digits
  GLINTARCODE_EAN13 = 2,   // thirteen digits
  GLINTARCODE_ISBN10 = 3,  // an EAN-13 beginning "978", given as its ISBN-10
};

class IGlintar : public IRoot {
public:
  // Scans rows 50, 62, 74 ... below height - 50 of a top-down frame whose
  // rows are width * (bitsPerPixel / 8) bytes without padding. On S_OK `text`
  // holds the code, NUL-terminated within textChars characters, and `kind`
  // its GLINTARCODE; otherwise E_FAIL with kind 0. `row` receives the last
  // row that was read (enough contrast and runs), untouched when none was.
  virtual HRESULT Decode(int width, int height, int bitsPerPixel, const BYTE* pixels, char16_t* text,
                         int textChars, int* kind, int* row) = 0;

protected:
  ~IGlintar() = default;
};
