/*
 * Copies pages, scripts, styles and pictures out of a resource library into memory that the caller
 * frees with CoTaskMemFree. GetResource picks the resource type from the name and returns raw
 * bytes with a size, while GetPage returns NUL-terminated text and fills in the start page when
 * asked.
 */
#include "PageResources.h"

#include <cstring>
#include <string>

#include "StartPage.h"
#include "platform/resource.h"
#include "platform/taskmem.h"

namespace kestrunesp {
namespace {

constexpr WORD kOtherResourceType = 2110;

// A resource's bytes; empty when it is missing. Names holding "/", "\" or
// ".." are refused by the lookup, so only the resource library is read.
std::string_view ResourceBytes(HMODULE module, const char16_t* name, const char16_t* type) {
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  const void* bytes = LockResource(LoadResource(module, found));
  return bytes ? std::string_view(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string_view();
}

// The part may stand anywhere but at the start, so ".htm" also matches "page.html", while a name
// that is just ".htm" does not match.
bool ContainsAfterStart(std::u16string_view text, std::u16string_view part) {
  const std::size_t at = text.find(part);
  return at != std::u16string_view::npos && at > 0;
}

const char16_t* ResourceTypeOf(std::u16string_view name) {
  if (ContainsAfterStart(name, u".htm") || ContainsAfterStart(name, u".js") || ContainsAfterStart(name, u".css"))
    return RT_HTML;
  if (ContainsAfterStart(name, u".png")) return u"PNG";
  return MAKEINTRESOURCEW(kOtherResourceType);
}

}  // namespace

CKestruneResUtil::CKestruneResUtil() { QuorGetResource(&m_resources); }

HRESULT CKestruneResUtil::GetResource(const char16_t* path, BYTE** data, int* size) {
  if (!path || !data || !size) return E_FAIL;
  std::u16string name(path);
  // A query is cut off before the lookup: "style.css?v=2" becomes "style.css".
  if (const std::size_t question = name.find(u'?'); question != std::u16string::npos && question > 0)
    name.resize(question);
  const std::string_view bytes = ResourceBytes(m_resources, name.c_str(), ResourceTypeOf(name));
  if (bytes.empty()) return E_FAIL;
  *data = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
  if (!*data) return E_OUTOFMEMORY;
  std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<int>(bytes.size());
  return S_OK;
}

HRESULT CKestruneResUtil::GetPage(const char16_t* name, int mode, char** text) {
  if (!name || !text) return E_FAIL;
  std::string page(ResourceBytes(m_resources, name, RT_HTML));
  page.resize(std::strlen(page.c_str()));  // the page ends at its first NUL
  if (page.empty()) return E_FAIL;
  // Filling comes after the cut at the first NUL and before the allocation, so the block is sized
  // for the finished text.
  if (mode == RESPAGE_STARTPAGE) page = FillStartPage(page);
  *text = static_cast<char*>(CoTaskMemAlloc(page.size() + 1));
  if (!*text) return E_OUTOFMEMORY;
  // The extra byte copies the terminating NUL, which is how the caller finds the end, as no size
  // is returned.
  std::memcpy(*text, page.c_str(), page.size() + 1);
  return S_OK;
}

}  // namespace kestrunesp
