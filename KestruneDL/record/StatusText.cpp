/*
 * Builds the wording of an item's status from resource texts. A custom status comes first, then a
 * period phrase for statuses 0 to 3 with usable dates, and last the plain status name. The
 * detailed form adds target and dates in its original case; the short form is upper-cased.
 */
#include "StatusText.h"

#include <unicode/ustring.h>

#include <cmath>
#include <vector>

#include "KestruneRes/ResourceIds.h"
#include "ModuleResource.h"
#include "TextParts.h"
#include "platform/oledate.h"

namespace kestrunedl {
namespace {

// Parts of the status formats.
enum : std::size_t {
  // Parts 0 to 3 come before these and are picked by the status number itself, so the order in the
  // resource string must match.
  kTargetAfterStatus1Or3 = 4,
  kTargetAfterStatus0Or2 = 5,
  kTargetAfterCustom = 6,
  kBeginDate = 7,
  kPeriodDays = 8,
  kPeriodWeeks = 9,
  kPeriodMonths = 10,
};

bool IsSet(DATE date) { return date != 0; }
bool IsEmpty(const char16_t* text) { return !text || !*text; }

std::vector<std::u16string> Parts(IStringUtil* util, UINT id) {
  std::vector<std::u16string> parts;
  SplitText(util, LoadModuleString(id).c_str(), u"|", &parts);
  return parts;
}

// The period between the dates: in weeks when the days divide by 7, else in
// months when both dates fall on the same day of the month, else in days.
std::u16string PeriodText(const std::vector<std::u16string>& formats, DATE beginDate, DATE endDate) {
  // Cutting off the time of day first counts calendar days: 10.9 to 12.1 is 2 days, not 1.
  const int days = static_cast<int>(std::trunc(endDate) - std::trunc(beginDate));
  // Weeks win over months: 1 February to 1 March in a common year is 28 days and reads as 4 weeks.
  if (days % 7 == 0) return FormatOrEmpty(PartOrEmpty(formats, kPeriodWeeks), days / 7);
  SYSTEMTIME begin{}, end{};
  if (VariantTimeToSystemTime(beginDate, &begin) && VariantTimeToSystemTime(endDate, &end) && begin.wDay == end.wDay) {
    // From 15 November to 15 February of the next year: 12 * 1 + 2 - 11 = 3 months.
    const int months = 12 * (end.wYear - begin.wYear) + end.wMonth - begin.wMonth;
    if (months > 0) return FormatOrEmpty(PartOrEmpty(formats, kPeriodMonths), months);
  }
  return FormatOrEmpty(PartOrEmpty(formats, kPeriodDays), days);
}

std::u16string UpperCase(const std::u16string& text) {
  UErrorCode error = U_ZERO_ERROR;
  // The first call only measures, as upper-casing can lengthen a text ("ß" becomes "SS"). It
  // reports the missing buffer as an error, so the code is reset before the real call.
  const int32_t length = u_strToUpper(nullptr, 0, text.data(), static_cast<int32_t>(text.size()), "", &error);
  std::u16string upper(static_cast<std::size_t>(length), u'\0');
  error = U_ZERO_ERROR;
  u_strToUpper(upper.data(), length, text.data(), static_cast<int32_t>(text.size()), "", &error);
  return U_SUCCESS(error) ? upper : text;
}

}  // namespace

std::u16string StatusText(int status, const char16_t* customStatus, const char16_t* statusTarget, DATE beginDate,
                          DATE endDate, bool detailed) {
  // Most items carry no status: they need none of the texts read below.
  if (IsEmpty(customStatus) && (status < 0 || status > 7)) return {};
  const quor::RootPtr<IStringUtil> util = CreateStringUtil();
  const std::vector<std::u16string> formats = Parts(util.get(), IDS_STATUS_FORMATS);
  const std::u16string begin = ShortDate(util.get(), beginDate);
  const std::u16string end = ShortDate(util.get(), endDate);
  const bool datesSet = IsSet(beginDate) && IsSet(endDate);

  std::u16string text;
  if (!IsEmpty(customStatus)) {
    text = customStatus;
    if (detailed) {
      if (!IsEmpty(statusTarget)) text += u" " + FormatOrEmpty(PartOrEmpty(formats, kTargetAfterCustom), statusTarget);
      if (datesSet) text += FormatOrEmpty(u" (%s - %s)", begin, end);
    }
  } else if (status >= 0 && status <= 3 && datesSet && endDate - beginDate >= 1.0) {
    // Reached only when both dates are set and at least one full day apart; otherwise the status
    // name below serves.
    const std::u16string period = PeriodText(formats, beginDate, endDate);
    if (!period.empty()) {
      text = FormatOrEmpty(PartOrEmpty(formats, static_cast<std::size_t>(status)), period);
      if (detailed) {
        const std::size_t target = status == 0 || status == 2 ? kTargetAfterStatus0Or2 : kTargetAfterStatus1Or3;
        if (!IsEmpty(statusTarget)) text += u" " + FormatOrEmpty(PartOrEmpty(formats, target), statusTarget);
        text += u" " + FormatOrEmpty(PartOrEmpty(formats, kBeginDate), begin);
      }
    }
  }
  // Covers statuses 4 to 7, and 0 to 3 when no period text came out. The range check is needed
  // because a custom status lets any number through the first test.
  if (text.empty() && status >= 0 && status <= 7)
    text = PartOrEmpty(Parts(util.get(), IDS_STATUS_NAMES), static_cast<std::size_t>(status));
  return detailed ? text : UpperCase(text);
}

}  // namespace kestrunedl
