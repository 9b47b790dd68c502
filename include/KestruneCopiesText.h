#pragma once
// The copies of an item as the item list and the exports show them: "n"
// copies in all, or "available/n" while some are lent; empty where the store
// keeps no copies.
#include <string>

#include "IKestruneRecord.h"
#include "KestruneFields.h"

namespace kestrune {

inline std::u16string CopiesText(IKestruneRecord* record) {
  const auto number = [](std::int32_t value) {
    std::u16string text;
    for (const char c : std::to_string(value)) text += static_cast<char16_t>(c);
    return text;
  };
  std::int32_t total = 0;
  if (!record || FAILED(record->GetInt(KFIELD_NUMCOPIESTOTAL, &total)) || total <= 0) return {};
  std::int32_t available = 0;
  if (FAILED(record->GetInt(KFIELD_NUMCOPIESAVAILABLE, &available)) || available == total) return number(total);
  return number(available) + u'/' + number(total);
}

}  // namespace kestrune
