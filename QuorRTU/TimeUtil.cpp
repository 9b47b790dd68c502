// Month steps, normalised through the local calendar (TZ and daylight saving
// as the C library sees them).
#include "TimeUtil.h"

#include <ctime>

namespace quorrtu {

namespace {

// Calendar times from 1970 up to the end of the year 3000.
constexpr long long kLastCalendarTime = 32535215999LL;

// Moves the month by `months`, carrying into as many years as needed, then
// rebuilds the date at midnight local time. The date changes only on success.
HRESULT MoveMonths(SYSTEMTIME* date, long long months) {
  if (!date) return E_POINTER;
  const long long index = static_cast<long long>(date->wYear) * 12 + (date->wMonth - 1) + months;
  const long long year = index >= 0 ? index / 12 : (index - 11) / 12;
  const long long month = index - year * 12 + 1;
  if (year < 1900 || year > 9999 || date->wMonth < 1 || date->wMonth > 12 || date->wDay < 1 || date->wDay > 31)
    return E_FAIL;

  std::tm tm{};
  tm.tm_year = static_cast<int>(year - 1900);
  tm.tm_mon = static_cast<int>(month - 1);
  tm.tm_mday = date->wDay;
  tm.tm_isdst = -1;  // let the system decide daylight saving
  const std::time_t when = std::mktime(&tm);
  if (when < 0 || when > kLastCalendarTime) return E_INVALIDARG;

  std::tm local{};
  if (!localtime_r(&when, &local)) return E_FAIL;
  *date = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                     static_cast<WORD>(local.tm_wday), static_cast<WORD>(local.tm_mday),
                     static_cast<WORD>(local.tm_hour), static_cast<WORD>(local.tm_min),
                     static_cast<WORD>(local.tm_sec), 0};
  return S_OK;
}

}  // namespace

HRESULT CTimeUtil::AddMonths(SYSTEMTIME* date, int months) { return MoveMonths(date, months); }

HRESULT CTimeUtil::SubtractMonths(SYSTEMTIME* date, int months) {
  return MoveMonths(date, -static_cast<long long>(months));
}

}  // namespace quorrtu
