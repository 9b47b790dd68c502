#pragma once
// BSTR: a length-prefixed, NUL-terminated UTF-16 text. The 32-bit byte length
// sits just before the first character; embedded NULs are allowed.
#include "platform/hresult.h"
#include "platform/text.h"

using BSTR = char16_t*;

BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, UINT length);
// Allocates a text of byteLength bytes; the bytes are copied when given.
BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
// Replaces *target with a copy of text; the old text is freed.
BOOL SysReAllocString(BSTR* target, const char16_t* text);
BOOL SysReAllocStringLen(BSTR* target, const char16_t* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace plat {
// Convenience bridges for std::u16string.
BSTR AllocBstr(std::u16string_view text);
std::u16string_view BstrView(BSTR text);

// Owns one BSTR and frees it when it goes out of scope.
class BstrHolder {
public:
  BstrHolder() = default;
  explicit BstrHolder(BSTR text) : text_(text) {}
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  ~BstrHolder() { SysFreeString(text_); }
  BSTR get() const { return text_; }
  BSTR* out() { SysFreeString(text_); text_ = nullptr; return &text_; }
  BSTR release() { BSTR t = text_; text_ = nullptr; return t; }
  std::u16string_view view() const { return BstrView(text_); }
private:
  BSTR text_ = nullptr;
};
}  // namespace plat
