#pragma once
// Text toolbox of the utilities component: splitting and joining, code-page
// conversion, book and product codes, dates, Base64, MD5, URL encoding and
// colours. Created with QuorCreateInstance("QuorRTU", "IStringUtil"); holds no
// state, so one object may be used from any thread.
#include "QuorCom.h"
#include "platform/geometry.h"
#include "platform/variant.h"

// Kinds of code that ClassifyCode recognises; 0 means none.
enum CODETYPE : int {
  CODETYPE_NONE = 0,
  CODETYPE_ISBN10 = 1,
  CODETYPE_ISBN13 = 2,
  CODETYPE_EAN = 3,
  CODETYPE_UPC = 4,
};

// FormatDate codes with a fixed picture. Any other value is a set of the date
// formatting flags below.
enum DATEFORMAT : int {
  DATEFORMAT_YEAR = 7,            // "yyyy"
  DATEFORMAT_MONTHYEAR = 8,       // "M/yyyy"
  DATEFORMAT_MONTHNAMEYEAR = 9,   // "MMMM yyyy"
};
constexpr DWORD DATE_SHORTDATE = 1;
constexpr DWORD DATE_LONGDATE = 2;

// Code pages the system passes: 0 is Windows-1252 ("ANSI"), 65001 is UTF-8.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

// Every result handed out is freed by the caller: BSTRs with SysFreeString,
// arrays with SafeArrayDestroy, byte and 8-bit text blocks with CoTaskMemFree.
class IStringUtil : public IRoot {
public:
  // Parts between the separators, empty parts dropped; null array for a
  // missing argument or a text made only of separators. Always S_OK.
  virtual HRESULT Split(const char16_t* text, const char16_t* separator, SAFEARRAY** parts) = 0;
  // E_INVALIDARG for a missing array or one whose elements are not BSTRs.
  virtual HRESULT Join(SAFEARRAY* parts, const char16_t* separator, BSTR* text) = 0;
  virtual HRESULT MultiByteToBstr(UINT codePage, const char* text, BSTR* result) = 0;
  virtual HRESULT BstrToMultiByte(UINT codePage, const char16_t* text, char** result) = 0;
  // S_OK with a CODETYPE; S_FALSE with 0 for no known code.
  virtual HRESULT ClassifyCode(const char16_t* text, int* kind) = 0;
  virtual HRESULT Isbn13ToIsbn10(const char16_t* isbn13, BSTR* isbn10) = 0;
  // No token is accepted: always S_FALSE.
  virtual HRESULT DecodeToken(const char16_t* token, BSTR* decoded) = 0;
  virtual HRESULT ParseDate(const char16_t* text, DATE* date) = 0;
  virtual HRESULT FormatDate(DATE date, BSTR* text, int format) = 0;
  // Text without a terminating NUL; a CR LF after every 76 characters.
  virtual HRESULT Base64Encode(const BYTE* data, int length, char** text, int* textLength) = 0;
  virtual HRESULT Base64Decode(const char* text, BYTE** data, int* length) = 0;
  // 16 digest bytes. UTF-16 text is hashed over its char16_t code units.
  virtual HRESULT MD5(const BYTE* data, int length, BYTE** digest, int* digestLength) = 0;
  virtual HRESULT MD5String(const char* text, BYTE** digest, int* digestLength) = 0;
  virtual HRESULT UrlEncodeA(const char* text, char** encoded) = 0;
  virtual HRESULT UrlEncode(const char16_t* text, BSTR* encoded, int byteMode) = 0;
  // "#RRGGBB" to 0x00BBGGRR.
  virtual HRESULT ParseColor(const char16_t* text, COLORREF* color) = 0;
};
