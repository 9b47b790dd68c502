/*
 * Wraps the string utility object for splitting texts and formatting dates, turning failures into
 * false, empty or null results.
 */
#include "TextParts.h"

namespace kestrunedl {

bool SplitText(IStringUtil* util, const char16_t* text, const char16_t* separator,
               std::vector<std::u16string>* parts) {
  if (!util) return false;
  SAFEARRAY* array = nullptr;
  util->Split(text, separator, &array);
  // The array, not the returned HRESULT, decides success; on false the old parts remain.
  if (!array) return false;
  plat::SafeArrayHolder holder(array);
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  parts->clear();
  for (LONG i = lower; i <= upper; ++i) {
    BSTR part = nullptr;
    // An unreadable element is skipped, so later parts move down one index.
    if (FAILED(SafeArrayGetElement(array, &i, &part))) continue;
    parts->emplace_back(plat::BstrView(part));
    SysFreeString(part);
  }
  return true;
}

const std::u16string& PartOrEmpty(const std::vector<std::u16string>& parts, std::size_t index) {
  // Static, because the answer is a reference that must outlive the call.
  static const std::u16string empty;
  return index < parts.size() ? parts[index] : empty;
}

std::u16string ShortDate(IStringUtil* util, DATE date) {
  if (!util) return {};
  plat::BstrHolder text;
  if (FAILED(util->FormatDate(date, text.out(), DATE_SHORTDATE))) return {};
  return std::u16string(text.view().substr(0, 259));
}

quor::RootPtr<IStringUtil> CreateStringUtil() {
  IStringUtil* util = nullptr;
  QuorCreate(u"QuorRTU", u"IStringUtil", &util);
  return quor::RootPtr<IStringUtil>(util);
}

}  // namespace kestrunedl
