// Dates read and written in the user's default locale (QLocale()).
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "StringUtil.h"
#include "platform/oledate.h"

namespace quorrtu {

namespace {

constexpr std::size_t kMaxDateText = 259;

QString ToQString(std::u16string_view text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

bool ToOleDate(const QDateTime& when, DATE* date) {
  if (!when.isValid()) return false;
  const QDate day = when.date();
  const QTime time = when.time();
  const SYSTEMTIME st{static_cast<WORD>(day.year()), static_cast<WORD>(day.month()), 0, static_cast<WORD>(day.day()),
                      static_cast<WORD>(time.hour()), static_cast<WORD>(time.minute()), static_cast<WORD>(time.second()), 0};
  return day.year() > 0 && SystemTimeToVariantTime(&st, date);
}

// Two-digit years read as 1930 to 2029, as the system's date parser does.
QDateTime WithCenturyWindow(QDateTime when, const QString& format) {
  if (when.isValid() && format.contains(u"yy") && !format.contains(u"yyyy") && when.date().year() < 1930)
    when = when.addYears(100);
  return when;
}

// The text as a date (and time) of the locale's short or long form, the short
// form with a four-digit year, or an ISO 8601 date.
QDateTime ParseLocaleDate(const QString& text) {
  const QLocale locale;
  for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QString dateFormat = locale.dateFormat(type);
    const QString dateTimeFormat = locale.dateTimeFormat(type);
    for (const QString& format : {dateFormat, dateTimeFormat}) {
      QDateTime when = WithCenturyWindow(locale.toDateTime(text, format), format);
      if (!when.isValid() && format.contains(u"yy") && !format.contains(u"yyyy")) {
        QString fullYear = format;
        when = locale.toDateTime(text, fullYear.replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
      }
      if (when.isValid()) return when;
    }
  }
  const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
  if (iso.isValid()) return iso;
  return QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
}

}  // namespace

HRESULT CStringUtil::ParseDate(const char16_t* text, DATE* date) {
  if (!date) return E_POINTER;
  const std::u16string_view value = text ? std::u16string_view(text) : std::u16string_view();
  DATE parsed = 0;
  if (ToOleDate(ParseLocaleDate(ToQString(value)), &parsed)) {
    *date = parsed;
    return S_OK;
  }
  if (value.size() == 4) {
    // A bare year: 1 January of that year.
    const long year = ReadDecimalPrefix(value);
    const SYSTEMTIME st{static_cast<WORD>(year), 1, 0, 1, 0, 0, 0, 0};
    if (year > 0 && year <= 9999 && SystemTimeToVariantTime(&st, &parsed)) {
      *date = parsed;
      return S_OK;
    }
  }
  *date = 0;
  return E_FAIL;
}

HRESULT CStringUtil::FormatDate(DATE date, BSTR* text, int format) {
  SYSTEMTIME st{};
  if (!text || date == 0 || !VariantTimeToSystemTime(date, &st)) return E_FAIL;
  const QDate day(st.wYear, st.wMonth, st.wDay);
  const QLocale locale;
  QString formatted;
  switch (format) {
    case DATEFORMAT_YEAR: formatted = locale.toString(day, u"yyyy"); break;
    case DATEFORMAT_MONTHYEAR: formatted = locale.toString(day, u"M/yyyy"); break;
    case DATEFORMAT_MONTHNAMEYEAR: formatted = locale.toString(day, u"MMMM yyyy"); break;
    default:
      formatted = locale.toString(day, (format & DATE_LONGDATE) ? QLocale::LongFormat : QLocale::ShortFormat);
  }
  if (formatted.isEmpty() || static_cast<std::size_t>(formatted.size()) > kMaxDateText) return E_FAIL;
  *text = plat::AllocBstr(std::u16string_view(reinterpret_cast<const char16_t*>(formatted.utf16()),
                                              static_cast<std::size_t>(formatted.size())));
  return *text ? S_OK : E_OUTOFMEMORY;
}

}  // namespace quorrtu
