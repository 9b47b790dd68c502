/*
 * Supplies the local time that stamps new results and the check that limits picture ids to 1 to 32
 * ASCII letters, digits, underscores or hyphens.
 */
#include "ImportSupport.h"

#include <algorithm>

#include "platform/oledate.h"

namespace kestruneui {

double LocalOleNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  DATE date = 0;
  SystemTimeToVariantTime(&now, &date);
  return date;
}

bool IsPictureId(std::u16string_view id) {
  return !id.empty() && id.size() <= 32 && std::all_of(id.begin(), id.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' ||
           c == u'-';
  });
}

}  // namespace kestruneui
