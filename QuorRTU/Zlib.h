#pragma once
// zlib compression into CoTaskMemAlloc blocks the caller frees. Holds no
// state; made by the factory, the caller holds the one reference. Any thread.
#include "IZlib.h"

namespace quorrtu {

class CZlib : public IZlib, public CQuorObjectRoot {
public:
  HRESULT Reserved() override;
  HRESULT Compress(const BYTE* data, int length, BYTE** out, int* outLength) override;
  HRESULT CompressString(const char* text, BYTE** out, int* outLength) override;
  HRESULT Uncompress(const BYTE* data, int length, BYTE** out, int* outLength) override;
  HRESULT UncompressString(const BYTE* data, int length, char** out) override;

private:
  static constexpr int kCompressChunk = 32768;
  static constexpr int kUncompressChunk = 32768;
  static constexpr int kLevel = -1;  // zlib's default level
};

}  // namespace quorrtu
