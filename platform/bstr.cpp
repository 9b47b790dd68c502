/*
 * Allocates, measures and frees length-prefixed UTF-16 texts. Every allocation goes through
 * AllocBytes, which returns a pointer just past a 4-byte length, so the measuring and freeing
 * functions step back by kPrefix to reach the start of the block. A pointer that was not made here
 * must not be passed to them.
 */
#include "platform/bstr.h"

#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

BSTR AllocBytes(const void* data, std::size_t byteLength) {
  if (byteLength > 0x7FFFFFF0u) return nullptr;
  // Prefix, the bytes, and two NUL bytes; one extra byte keeps an odd length terminated.
  char* block = static_cast<char*>(std::malloc(kPrefix + byteLength + 3));
  if (!block) return nullptr;
  const std::uint32_t len = static_cast<std::uint32_t>(byteLength);
  std::memcpy(block, &len, kPrefix);
  // Null data still gives a zero-filled text of the requested length, which the caller can fill
  // in.
  if (data) std::memcpy(block + kPrefix, data, byteLength);
  else std::memset(block + kPrefix, 0, byteLength);
  std::memset(block + kPrefix + byteLength, 0, 3);
  return reinterpret_cast<BSTR>(block + kPrefix);
}
}  // namespace

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  return AllocBytes(text, plat::StrLen16(text) * sizeof(char16_t));
}

BSTR SysAllocStringLen(const char16_t* text, UINT length) {
  return AllocBytes(text, static_cast<std::size_t>(length) * sizeof(char16_t));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) { return AllocBytes(bytes, byteLength); }

BOOL SysReAllocString(BSTR* target, const char16_t* text) {
  return SysReAllocStringLen(target, text, static_cast<UINT>(plat::StrLen16(text)));
}

BOOL SysReAllocStringLen(BSTR* target, const char16_t* text, UINT length) {
  if (!target) return FALSE;
  // The copy is made before the old text is freed, so text may point into *target, and a failed
  // allocation leaves *target as it was.
  BSTR fresh = SysAllocStringLen(text, length);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

void SysFreeString(BSTR text) {
  if (text) std::free(reinterpret_cast<char*>(text) - kPrefix);
}

UINT SysStringByteLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t len;
  std::memcpy(&len, reinterpret_cast<char*>(text) - kPrefix, kPrefix);
  return len;
}

// An odd byte length rounds down: 5 bytes count as 2 characters.
UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(char16_t); }

namespace plat {
BSTR AllocBstr(std::u16string_view text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }
std::u16string_view BstrView(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view(); }
}  // namespace plat
