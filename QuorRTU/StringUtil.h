#pragma once
// The utilities component's text toolbox. Holds no state; made by the
// factory, the caller holds the one reference. Any thread.
#include <string_view>

#include "IStringUtil.h"

namespace quorrtu {

class CStringUtil : public IStringUtil, public CQuorObjectRoot {
public:
  HRESULT Split(const char16_t* text, const char16_t* separator, SAFEARRAY** parts) override;
  HRESULT Join(SAFEARRAY* parts, const char16_t* separator, BSTR* text) override;
  HRESULT MultiByteToBstr(UINT codePage, const char* text, BSTR* result) override;
  HRESULT BstrToMultiByte(UINT codePage, const char16_t* text, char** result) override;
  HRESULT ClassifyCode(const char16_t* text, int* kind) override;
  HRESULT Isbn13ToIsbn10(const char16_t* isbn13, BSTR* isbn10) override;
  HRESULT DecodeToken(const char16_t* token, BSTR* decoded) override;
  HRESULT ParseDate(const char16_t* text, DATE* date) override;
  HRESULT FormatDate(DATE date, BSTR* text, int format) override;
  HRESULT Base64Encode(const BYTE* data, int length, char** text, int* textLength) override;
  HRESULT Base64Decode(const char* text, BYTE** data, int* length) override;
  HRESULT MD5(const BYTE* data, int length, BYTE** digest, int* digestLength) override;
  HRESULT MD5String(const char* text, BYTE** digest, int* digestLength) override;
  HRESULT UrlEncodeA(const char* text, char** encoded) override;
  HRESULT UrlEncode(const char16_t* text, BSTR* encoded, int byteMode) override;
  HRESULT ParseColor(const char16_t* text, COLORREF* color) override;
};

// The decimal number at the start of `text`, read as wcstol reads it.
long ReadDecimalPrefix(std::u16string_view text);

// A CoTaskMemAlloc copy of `size` bytes (at least one byte is allocated).
void* TaskMemCopy(const void* bytes, std::size_t size);

}  // namespace quorrtu
