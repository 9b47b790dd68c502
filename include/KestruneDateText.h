#pragma once
// The format an item's date is shown in. A release or publication date typed
// or imported as a bare year is stored as the first moment of 1 January of
// that year; it is shown as the year alone, so "2019" reads back as typed.
// Every other date is shown as the user's short date.
#include "IStringUtil.h"
#include "KestruneFields.h"
#include "platform/oledate.h"

namespace kestrune {

inline int ItemDateFormat(FieldId field, DATE date) {
  const bool yearOnlyField =
      field == KFIELD_RELEASEDATE || field == KFIELD_THEATRICALRELEASE || field == KFIELD_PUBLICATIONDATE;
  SYSTEMTIME day{};
  if (yearOnlyField && VariantTimeToSystemTime(date, &day) && day.wMonth == 1 && day.wDay == 1 && day.wHour == 0 &&
      day.wMinute == 0 && day.wSecond == 0)
    return DATEFORMAT_YEAR;
  return static_cast<int>(DATE_SHORTDATE);
}

}  // namespace kestrune
