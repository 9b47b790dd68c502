/*
 * Converts between calendar fields and OLE dates through a day count relative to 1970-01-01, and
 * reads the clock into the same SYSTEMTIME. Both directions rest on DaysFromCivil and
 * CivilFromDays, inverse functions in pure integer arithmetic, shifted by kOleBaseDays. The time
 * of day is handled apart from the day, as whole seconds.
 */
#include "platform/oledate.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace plat {

// Years are counted from 1 March, so a leap day falls at the end, and grouped in eras of 400
// years, 146097 days each. 1970-01-01 is year 1969, era 4, year 369 of the era, day 306: 584388 +
// 135080 - 719468 = 0.
long long DaysFromCivil(int y, unsigned m, unsigned d) {
  y -= m <= 2;
  // The shift by 399 makes the division round down for negative years.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int* year, unsigned* month, unsigned* day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing, so the last day of a leap year stays in its year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = static_cast<int>(y + (*month <= 2));
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace plat

namespace {
// Works out to -25569.
const long long kOleBaseDays = plat::DaysFromCivil(1899, 12, 30);

// days counts from 1970-01-01. Adding 11 before the second remainder keeps the weekday from going
// negative for earlier days; day 0 gives 4.
void FillFromDaysAndSeconds(long long days, long long seconds, SYSTEMTIME* out) {
  int y;
  unsigned m, d;
  plat::CivilFromDays(days, &y, &m, &d);
  out->wYear = static_cast<WORD>(y);
  out->wMonth = static_cast<WORD>(m);
  out->wDay = static_cast<WORD>(d);
  // 1970-01-01 was a Thursday.
  out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);
  out->wHour = static_cast<WORD>(seconds / 3600);
  out->wMinute = static_cast<WORD>((seconds / 60) % 60);
  out->wSecond = static_cast<WORD>(seconds % 60);
  out->wMilliseconds = 0;
}

void FillFromTm(const std::tm& tm, SYSTEMTIME* out) {
  out->wYear = static_cast<WORD>(tm.tm_year + 1900);
  out->wMonth = static_cast<WORD>(tm.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
  out->wDay = static_cast<WORD>(tm.tm_mday);
  out->wHour = static_cast<WORD>(tm.tm_hour);
  out->wMinute = static_cast<WORD>(tm.tm_min);
  // A leap second reads as 59, since SystemTimeToVariantTime refuses 60.
  out->wSecond = static_cast<WORD>(tm.tm_sec > 59 ? 59 : tm.tm_sec);
}
}  // namespace

BOOL VariantTimeToSystemTime(DATE date, SYSTEMTIME* out) {
  if (!out || !std::isfinite(date) || date < plat::kOleDateMin || date > plat::kOleDateMax) return FALSE;
  const double whole = std::trunc(date);
  const double fraction = std::fabs(date - whole);
  long long days = static_cast<long long>(whole) + kOleBaseDays;
  long long seconds = std::llround(fraction * 86400.0);
  // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes midnight of the
  // next day.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  FillFromDaysAndSeconds(days, seconds, out);
  return TRUE;
}

BOOL SystemTimeToVariantTime(const SYSTEMTIME* in, DATE* out) {
  if (!in || !out) return FALSE;
  if (in->wYear < 100 || in->wYear > 9999 || in->wMonth < 1 || in->wMonth > 12 || in->wDay < 1 ||
      in->wDay > plat::DaysInMonth(in->wYear, in->wMonth) || in->wHour > 23 || in->wMinute > 59 || in->wSecond > 59)
    return FALSE;
  const long long days = plat::DaysFromCivil(in->wYear, in->wMonth, in->wDay) - kOleBaseDays;
  // The fraction must point away from zero before the base day: 1899-12-29 06:00 is -1 - 0.25.
  const double fraction = (in->wHour * 3600.0 + in->wMinute * 60.0 + in->wSecond) / 86400.0;
  *out = days < 0 ? static_cast<double>(days) - fraction : static_cast<double>(days) + fraction;
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* out) {
  // One clock reading supplies both the seconds and the milliseconds, so they belong to the same
  // moment.
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  FillFromTm(tm, out);
  out->wMilliseconds = static_cast<WORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}

void GetSystemTime(SYSTEMTIME* out) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  FillFromTm(tm, out);
  out->wMilliseconds = static_cast<WORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}
