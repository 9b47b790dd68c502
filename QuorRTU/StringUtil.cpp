// Splitting, joining and code-page conversion.
#include "StringUtil.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/diag.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace quorrtu {

// The caller frees the block with CoTaskMemFree. With a size of 0 `bytes` is not read and may be
// null.
void* TaskMemCopy(const void* bytes, std::size_t size) {
  void* block = CoTaskMemAlloc(size);
  if (block && size) std::memcpy(block, bytes, size);
  return block;
}

namespace {

SAFEARRAY* MakeBstrArray(const std::vector<std::u16string>& parts) {
  // No parts give a null array rather than one of length zero, so users of Split must test for
  // null.
  if (parts.empty()) return nullptr;
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(parts.size()));
  if (!array) return nullptr;
  for (LONG i = 0; i < static_cast<LONG>(parts.size()); ++i) {
    // The array takes a copy of the string; the holder frees this one at the end of each pass.
    plat::BstrHolder part(plat::AllocBstr(parts[static_cast<std::size_t>(i)]));
    SafeArrayPutElement(array, &i, part.get());
  }
  return array;
}

}  // namespace

HRESULT CStringUtil::Split(const char16_t* text, const char16_t* separator, SAFEARRAY** parts) {
  if (!parts) return E_POINTER;
  *parts = nullptr;
  // A missing text or separator is no error: the result is S_OK with a null array. A failed
  // allocation of the array looks the same to the caller.
  if (!text || !separator) return S_OK;
  // A text the separator does not split (also an empty one) is the one part;
  // empty parts (leading, doubled or trailing separators) are not stored.
  *parts = MakeBstrArray(plat::Split(text, separator, plat::EmptyParts::DropUnlessUnsplit));
  return S_OK;
}

HRESULT CStringUtil::Join(SAFEARRAY* parts, const char16_t* separator, BSTR* text) {
  VARTYPE vt = VT_EMPTY;
  if (!parts || !text || FAILED(SafeArrayGetVartype(parts, &vt)) || vt != VT_BSTR) return E_INVALIDARG;
  // These starting values describe an empty array, which joins to an empty string.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(parts, 1, &lower);
  SafeArrayGetUBound(parts, 1, &upper);
  void* data = nullptr;
  // The array stays locked until SafeArrayUnaccessData, so a return added in between would leave
  // it locked.
  if (FAILED(SafeArrayAccessData(parts, &data))) return E_INVALIDARG;
  const auto* elements = static_cast<const BSTR*>(data);
  const std::u16string_view sep = separator ? std::u16string_view(separator) : std::u16string_view();
  std::u16string joined;
  // The data pointer starts at the first element whatever the lower bound is: bounds 1 to 3 are
  // read as elements 0 to 2.
  for (LONG i = 0; i <= upper - lower; ++i) {
    if (i > 0) joined += sep;
    joined += plat::BstrView(elements[i]);
  }
  SafeArrayUnaccessData(parts);
  *text = plat::AllocBstr(joined);
  return *text ? S_OK : E_OUTOFMEMORY;
}

HRESULT CStringUtil::MultiByteToBstr(UINT codePage, const char* text, BSTR* result) {
  // Only two code pages are accepted. CP_ACP is converted as Windows-1252 and does not follow the
  // system's setting.
  if (!text || !result || (codePage != CP_ACP && codePage != CP_UTF8)) return E_FAIL;
  const std::u16string wide = codePage == CP_UTF8 ? plat::Utf8ToUtf16(text) : plat::Cp1252ToUtf16(text);
  BSTR converted = plat::AllocBstr(wide);
  if (!converted) {
    plat::DebugPrint(u"Warning: MultiByteToWideChar failed, GetLastError:%d\n", 8);
    return E_FAIL;
  }
  *result = converted;
  return S_OK;
}

HRESULT CStringUtil::BstrToMultiByte(UINT codePage, const char16_t* text, char** result) {
  if (!text || !result || (codePage != CP_ACP && codePage != CP_UTF8)) return E_FAIL;
  const std::string narrow = codePage == CP_UTF8 ? plat::Utf16ToUtf8(text) : plat::Utf16ToCp1252(text);
  auto* block = static_cast<char*>(CoTaskMemAlloc(narrow.size() + 1));
  if (!block) return E_OUTOFMEMORY;
  // The extra byte carries the terminator, so the block is a complete C string, which the caller
  // frees with CoTaskMemFree.
  std::memcpy(block, narrow.c_str(), narrow.size() + 1);
  *result = block;
  return S_OK;
}

}  // namespace quorrtu
