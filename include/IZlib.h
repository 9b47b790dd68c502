#pragma once
// Compression in the zlib stream format. Created with
// QuorCreateInstance("QuorRTU", "IZlib"). Results are CoTaskMemAlloc blocks.
#include "QuorCom.h"

class IZlib : public IRoot {
public:
  // Keeps its place in the interface; always E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  virtual HRESULT Compress(const BYTE* data, int length, BYTE** out, int* outLength) = 0;
  // E_FAIL for an empty text.
  virtual HRESULT CompressString(const char* text, BYTE** out, int* outLength) = 0;
  // E_FAIL unless the stream is complete.
  virtual HRESULT Uncompress(const BYTE* data, int length, BYTE** out, int* outLength) = 0;
  // As Uncompress, with a NUL appended.
  virtual HRESULT UncompressString(const BYTE* data, int length, char** out) = 0;
};
