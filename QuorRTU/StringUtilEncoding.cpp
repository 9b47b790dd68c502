// Base64, MD5 digests and URL percent-encoding.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1  // MD5 lives in the "weak" namespace
#include <cryptopp/md5.h>

#include <QChar>
#include <array>
#include <cstring>
#include <string>

#include "StringUtil.h"
#include "platform/taskmem.h"

namespace quorrtu {

namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kBase64LineLength = 76;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Value of a kept Base64 character; "=" counts as 63.
unsigned Base64Value(char c) {
  return c == '=' ? 63u : static_cast<unsigned>(kBase64Alphabet.find(c));
}

// "%" and two upper-case hexadecimal digits, into 8-bit or UTF-16 text.
template <class String>
void AppendEscaped(String& out, unsigned byte) {
  out += '%';
  out += static_cast<typename String::value_type>(kHexDigits[(byte >> 4) & 0xF]);
  out += static_cast<typename String::value_type>(kHexDigits[byte & 0xF]);
}

bool IsAsciiAlphaNumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

HRESULT CStringUtil::Base64Encode(const BYTE* data, int length, char** text, int* textLength) {
  if (!text || !textLength) return E_POINTER;
  *textLength = 0;
  if (length <= 0 || !data) return S_OK;
  std::string out;
  std::size_t lineLength = 0;
  for (int i = 0; i < length; i += 3) {
    const int real = std::min(3, length - i);
    const unsigned group = (static_cast<unsigned>(data[i]) << 16) | (real > 1 ? static_cast<unsigned>(data[i + 1]) << 8 : 0u) |
                           (real > 2 ? static_cast<unsigned>(data[i + 2]) : 0u);
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += real > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += real > 2 ? kBase64Alphabet[group & 63] : '=';
    lineLength += 4;
    if (lineLength == kBase64LineLength) {
      out += "\r\n";
      lineLength = 0;
    }
  }
  auto* block = static_cast<char*>(TaskMemCopy(out.data(), out.size()));
  if (!block) return E_OUTOFMEMORY;
  *text = block;
  *textLength = static_cast<int>(out.size());
  return S_OK;
}

HRESULT CStringUtil::Base64Decode(const char* text, BYTE** data, int* length) {
  if (!text || !*text) return S_OK;
  if (!data || !length) return E_POINTER;
  std::string kept;
  for (const char* p = text; *p; ++p) {
    if (*p == '=' || kBase64Alphabet.find(*p) != std::string_view::npos) kept += *p;
  }
  if (kept.empty()) return S_OK;
  std::string bytes;
  for (std::size_t i = 0; i < kept.size(); i += 4) {
    // A short last group carries only the bytes its characters hold: two
    // characters make one byte, three make two.
    const std::size_t present = std::min<std::size_t>(4, kept.size() - i);
    std::array<char, 4> group{'A', 'A', 'A', 'A'};
    kept.copy(group.data(), present, i);
    const unsigned a = Base64Value(group[0]), b = Base64Value(group[1]), c = Base64Value(group[2]),
                   d = Base64Value(group[3]);
    if (present < 2) break;
    bytes += static_cast<char>((a * 4 + b / 16) & 0xFF);
    if (present > 2 && group[2] != '=') bytes += static_cast<char>((b * 16 + c / 4) & 0xFF);
    if (present > 3 && group[3] != '=') bytes += static_cast<char>((c * 64 + d) & 0xFF);
  }
  *length = static_cast<int>(bytes.size());
  if (!bytes.empty()) {
    *data = static_cast<BYTE*>(TaskMemCopy(bytes.data(), bytes.size()));
    if (!*data) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CStringUtil::MD5(const BYTE* data, int length, BYTE** digest, int* digestLength) {
  if (!digest || !digestLength) return E_POINTER;
  if (length < 0 || (!data && length > 0)) return E_INVALIDARG;
  CryptoPP::Weak::MD5 md5;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(CryptoPP::Weak::MD5::DIGESTSIZE));
  if (!block) return E_OUTOFMEMORY;
  md5.CalculateDigest(block, data, static_cast<std::size_t>(length));
  *digest = block;
  *digestLength = CryptoPP::Weak::MD5::DIGESTSIZE;
  return S_OK;
}

HRESULT CStringUtil::MD5String(const char* text, BYTE** digest, int* digestLength) {
  const char* bytes = text ? text : "";
  return MD5(reinterpret_cast<const BYTE*>(bytes), static_cast<int>(std::strlen(bytes)), digest, digestLength);
}

HRESULT CStringUtil::UrlEncodeA(const char* text, char** encoded) {
  if (!encoded) return E_POINTER;
  // Only ASCII letters and digits stay, so every byte of a UTF-8 sequence is escaped.
  std::string out;
  for (const char* p = text; p && *p; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (IsAsciiAlphaNumeric(byte)) out += *p;
    else AppendEscaped(out, byte);
  }
  auto* block = static_cast<char*>(TaskMemCopy(out.c_str(), out.size() + 1));
  if (!block) return E_OUTOFMEMORY;
  *encoded = block;
  return S_OK;
}

HRESULT CStringUtil::UrlEncode(const char16_t* text, BSTR* encoded, int byteMode) {
  if (!encoded) return E_POINTER;
  std::u16string out;
  for (const char16_t* p = text; p && *p; ++p) {
    if (QChar(*p).isLetterOrNumber()) {
      out += *p;
    } else {
      if (byteMode == 0) AppendEscaped(out, *p >> 8);
      AppendEscaped(out, *p & 0xFF);
    }
  }
  *encoded = plat::AllocBstr(out);
  return *encoded ? S_OK : E_OUTOFMEMORY;
}

}  // namespace quorrtu
