// Compression in the zlib stream format, in steps of 32768 bytes.
#include "Zlib.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "StringUtil.h"
#include "ZlibLibrary.h"
#include "platform/taskmem.h"

namespace quorrtu {

namespace {

using zlib::z_stream;

bool Readable(const BYTE* data, int length) { return length >= 0 && (data || length == 0); }

// Deflates `data` into one zlib stream; a sync-flush point follows every
// `chunk` input bytes. False when deflate reports an error.
bool Deflate(const zlib::Library& z, const BYTE* data, std::size_t length, int level, std::size_t chunk,
             std::vector<BYTE>* out) {
  z_stream s{};
  if (z.deflateInit_(&s, level, z.zlibVersion(), sizeof(z_stream)) != zlib::Z_OK) return false;
  out->resize(length + chunk + length / 16 + 512);  // the whole output room at once
  std::size_t consumed = 0;
  bool ok = true;
  for (;;) {
    const bool last = length - consumed <= chunk;
    const std::size_t step = std::min(chunk, length - consumed);
    s.next_in = data + consumed;
    s.avail_in = static_cast<zlib::uInt>(step);
    int rc = zlib::Z_OK;
    do {
      if (out->size() - s.total_out < chunk) out->resize(out->size() + chunk);
      s.next_out = out->data() + s.total_out;
      s.avail_out = static_cast<zlib::uInt>(chunk);
      rc = z.deflate(&s, last ? zlib::Z_FINISH : zlib::Z_SYNC_FLUSH);
    } while (rc == zlib::Z_OK && (last || s.avail_in > 0 || s.avail_out == 0));
    consumed += step;
    if (rc != (last ? zlib::Z_STREAM_END : zlib::Z_OK)) ok = false;
    if (last || !ok) break;
  }
  out->resize(s.total_out);
  z.deflateEnd(&s);
  return ok;
}

// Inflates one zlib stream. False unless the stream reached its end.
bool Inflate(const zlib::Library& z, const BYTE* data, std::size_t length, std::size_t chunk, std::vector<BYTE>* out) {
  z_stream s{};
  if (z.inflateInit_(&s, z.zlibVersion(), sizeof(z_stream)) != zlib::Z_OK) return false;
  std::size_t consumed = 0;
  int rc = zlib::Z_OK;
  do {
    out->resize(s.total_out + chunk);
    s.next_out = out->data() + s.total_out;
    s.avail_out = static_cast<zlib::uInt>(chunk);
    const std::size_t step = std::min(chunk, length - consumed);
    s.next_in = data + consumed;
    s.avail_in = static_cast<zlib::uInt>(step);
    rc = z.inflate(&s, zlib::Z_SYNC_FLUSH);
    consumed += step - s.avail_in;
  } while (rc == zlib::Z_OK);
  out->resize(s.total_out);
  z.inflateEnd(&s);
  return rc == zlib::Z_STREAM_END;
}

HRESULT HandOut(const std::vector<BYTE>& bytes, BYTE** out, int* outLength) {
  auto* block = static_cast<BYTE*>(TaskMemCopy(bytes.data(), bytes.size()));
  if (!block) return E_OUTOFMEMORY;
  *out = block;
  *outLength = static_cast<int>(bytes.size());
  return S_OK;
}

}  // namespace

HRESULT CZlib::Reserved() { return E_NOTIMPL; }

HRESULT CZlib::Compress(const BYTE* data, int length, BYTE** out, int* outLength) {
  const zlib::Library* z = zlib::Load();
  if (!Readable(data, length) || !out || !outLength || !z) return E_FAIL;
  std::vector<BYTE> compressed;
  if (!Deflate(*z, data, static_cast<std::size_t>(length), kLevel, kCompressChunk, &compressed)) return E_FAIL;
  return HandOut(compressed, out, outLength);
}

HRESULT CZlib::CompressString(const char* text, BYTE** out, int* outLength) {
  if (!text || !*text) return E_FAIL;
  return Compress(reinterpret_cast<const BYTE*>(text), static_cast<int>(std::strlen(text)), out, outLength);
}

HRESULT CZlib::Uncompress(const BYTE* data, int length, BYTE** out, int* outLength) {
  const zlib::Library* z = zlib::Load();
  if (!Readable(data, length) || !out || !outLength || !z) return E_FAIL;
  std::vector<BYTE> inflated;
  if (!Inflate(*z, data, static_cast<std::size_t>(length), kUncompressChunk, &inflated)) return E_FAIL;
  return HandOut(inflated, out, outLength);
}

HRESULT CZlib::UncompressString(const BYTE* data, int length, char** out) {
  const zlib::Library* z = zlib::Load();
  if (!Readable(data, length) || !out || !z) return E_FAIL;
  std::vector<BYTE> inflated;
  if (!Inflate(*z, data, static_cast<std::size_t>(length), kUncompressChunk, &inflated)) return E_FAIL;
  inflated.push_back(0);
  auto* block = static_cast<char*>(TaskMemCopy(inflated.data(), inflated.size()));
  if (!block) return E_OUTOFMEMORY;
  *out = block;
  return S_OK;
}

}  // namespace quorrtu
