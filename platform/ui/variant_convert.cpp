/*
 * Converts a variant from one type to another by way of two common forms, a double for numbers and
 * a QString for text. VariantChangeType picks the path from the source and target tags:
 * StoreNumber writes a double under the wanted tag, NumberText and DateText produce text, and
 * FromText parses it. Locale-dependent steps read the default QLocale at the time of the call. The
 * result is built apart from the target, which is replaced only once the conversion has succeeded.
 */
#include "platform/ui/variant_convert.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <limits>
#include <optional>

#include "platform/oledate.h"

namespace {

bool IsInteger(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_I8:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: case VT_UI8: return true;
    default: return false;
  }
}

bool IsNumeric(VARTYPE vt) { return IsInteger(vt) || vt == VT_R4 || vt == VT_R8 || vt == VT_DATE || vt == VT_BOOL; }

// The value of a numeric variant as a double (exact for integers up to 2^53).
double NumberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_INT: return v.intVal;
    case VT_I8: return static_cast<double>(v.llVal);
    case VT_UI1: return v.bVal;
    case VT_UI2: return v.uiVal;
    case VT_UI4: return v.ulVal;
    case VT_UINT: return v.uintVal;
    case VT_UI8: return static_cast<double>(v.ullVal);
    case VT_R4: return v.fltVal;
    case VT_R8: return v.dblVal;
    case VT_DATE: return v.date;
    case VT_BOOL: return v.boolVal ? -1 : 0;
    default: return 0;
  }
}

template <class T>
bool FitInteger(double value, T* out) {
  const double rounded = std::nearbyint(value);  // to even, as automation rounds
  if (!std::isfinite(rounded) || rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max()))
    return false;
  *out = static_cast<T>(rounded);
  return true;
}

// Writes the number as `vt` into `out`; DISP_E_OVERFLOW when it does not fit.
HRESULT StoreNumber(double value, VARTYPE vt, VARIANT* out) {
  // Nothing is freed here, so `out` must not own a text or array yet.
  VariantInit(out);
  out->vt = vt;
  bool fits = true;
  switch (vt) {
    case VT_I1: fits = FitInteger(value, &out->cVal); break;
    case VT_I2: fits = FitInteger(value, &out->iVal); break;
    case VT_I4: fits = FitInteger(value, &out->lVal); break;
    case VT_INT: fits = FitInteger(value, &out->intVal); break;
    case VT_I8: fits = FitInteger(value, &out->llVal); break;
    case VT_UI1: fits = FitInteger(value, &out->bVal); break;
    case VT_UI2: fits = FitInteger(value, &out->uiVal); break;
    case VT_UI4: fits = FitInteger(value, &out->ulVal); break;
    case VT_UINT: fits = FitInteger(value, &out->uintVal); break;
    case VT_UI8: fits = FitInteger(value, &out->ullVal); break;
    case VT_R4:
      fits = std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
      out->fltVal = static_cast<float>(value);
      break;
    case VT_R8: out->dblVal = value; break;
    case VT_DATE:
      fits = value >= plat::kOleDateMin && value <= plat::kOleDateMax;
      out->date = value;
      break;
    case VT_BOOL: out->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    default: out->vt = VT_EMPTY; return DISP_E_BADVARTYPE;
  }
  if (!fits) out->vt = VT_EMPTY;
  return fits ? S_OK : DISP_E_OVERFLOW;
}

// Turns a short format such as M/d/yy into M/d/yyyy, so that the century survives in the text.
QString FourDigitYears(QString format) {
  if (!format.contains(QStringLiteral("yyyy"))) format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
  return format;
}

QString DateText(double date) {
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(date, &st)) return {};
  const QLocale locale;
  const QDate day(st.wYear, st.wMonth, st.wDay);
  const QTime time(st.wHour, st.wMinute, st.wSecond);
  const QString dayText = day.toString(FourDigitYears(locale.dateFormat(QLocale::ShortFormat)));
  const QString timeText = locale.toString(time, QLocale::LongFormat);
  // Day number 0 stands for no day: 0.5 gives just the noon time, 45293.0 just the day and 45293.5
  // both.
  const bool hasDay = std::trunc(date) != 0, hasTime = time != QTime(0, 0);
  if (hasDay && hasTime) return dayText + u' ' + timeText;
  return hasTime ? timeText : dayText;
}

// The third field is the weekday, left at 0, and the last is milliseconds, so fractions of a
// second are dropped.
std::optional<double> OleDateOf(const QDate& day, const QTime& time) {
  const SYSTEMTIME st{static_cast<WORD>(day.year()), static_cast<WORD>(day.month()), 0, static_cast<WORD>(day.day()),
                      static_cast<WORD>(time.hour()), static_cast<WORD>(time.minute()), static_cast<WORD>(time.second()), 0};
  DATE date = 0;
  if (!SystemTimeToVariantTime(&st, &date)) return std::nullopt;
  return date;
}

// Tries the formats in order and the first that matches the whole text wins, the four-digit year
// ahead of the locale's own short form. Each day format is tried alone, then followed by a blank
// and each time format.
std::optional<double> ParseDate(const QString& text) {
  const QLocale locale;
  const QString dateFormats[] = {FourDigitYears(locale.dateFormat(QLocale::ShortFormat)), locale.dateFormat(QLocale::ShortFormat),
                                 locale.dateFormat(QLocale::LongFormat), QStringLiteral("yyyy-MM-dd")};
  const QString timeFormats[] = {locale.timeFormat(QLocale::LongFormat), locale.timeFormat(QLocale::ShortFormat),
                                 QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")};
  for (const QString& df : dateFormats) {
    if (const QDate day = QDate::fromString(text, df); day.isValid()) return OleDateOf(day, QTime(0, 0));
    for (const QString& tf : timeFormats) {
      const QDateTime both = QDateTime::fromString(text, df + u' ' + tf);
      if (both.isValid()) return OleDateOf(both.date(), both.time());
    }
  }
  for (const QString& tf : timeFormats) {
    const QTime time = QTime::fromString(text, tf);
    // A time alone has day number 0 and is a fraction of a day: 06:00 is 21600000 / 86400000 =
    // 0.25.
    if (time.isValid()) return time.msecsSinceStartOfDay() / 86400000.0;
  }
  return std::nullopt;
}

QString NumberText(const VARIANT& v) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // The 64-bit types skip the double, which would turn 9007199254740993 into 9007199254740992.
  if (v.vt == VT_I8) return locale.toString(static_cast<qlonglong>(v.llVal));
  if (v.vt == VT_UI8) return locale.toString(static_cast<qulonglong>(v.ullVal));
  const double value = NumberOf(v);
  if (IsInteger(v.vt)) return locale.toString(static_cast<qlonglong>(value));
  const double magnitude = std::fabs(value);
  // Outside this range the exponent form keeps the text short; inside it 'f' prints 1000000 in
  // full. Zero lies below the lower bound and needs its own test.
  const bool fixed = magnitude == 0 || (magnitude >= 1e-5 && magnitude < 1e15);
  return locale.toString(value, fixed ? 'f' : 'g', QLocale::FloatingPointShortest);
}

HRESULT FromText(const QString& raw, VARTYPE vt, VARIANT* out) {
  const QString text = raw.trimmed();
  const QLocale locale;
  bool ok = false;
  if (vt == VT_DATE) {
    const std::optional<double> date = ParseDate(text);
    return date ? StoreNumber(*date, VT_DATE, out) : DISP_E_TYPEMISMATCH;
  }
  if (vt == VT_BOOL) {
    // These two words are English under every locale; other text falls through to the number path,
    // where "5" becomes True.
    if (text.compare(u"true", Qt::CaseInsensitive) == 0) return StoreNumber(1, VT_BOOL, out);
    if (text.compare(u"false", Qt::CaseInsensitive) == 0) return StoreNumber(0, VT_BOOL, out);
  }
  if (vt == VT_I8 || vt == VT_UI8) {
    // Parsed as a whole number so that VT_I8 keeps digits beyond 2^53. Under a locale with a
    // decimal point, "2.5" fails here and goes through the double, which rounds it to 2.
    const qlonglong whole = locale.toLongLong(text, &ok);
    if (ok && vt == VT_I8) {
      VariantInit(out);
      out->vt = VT_I8;
      out->llVal = whole;
      return S_OK;
    }
  }
  const double value = locale.toDouble(text, &ok);
  if (!ok) return DISP_E_TYPEMISMATCH;
  return StoreNumber(value, vt, out);
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD /*flags*/, VARTYPE vt) {
  if (target == nullptr || source == nullptr) return E_INVALIDARG;
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = S_OK;
  const VARTYPE from = source->vt;
  // Equal types come first, so VT_NULL to VT_NULL is a copy and does not reach the mismatch below.
  if (from == vt) {
    hr = VariantCopy(&result, source);
  } else if (vt == VT_EMPTY) {
    hr = S_OK;
  } else if (vt == VT_NULL) {
    result.vt = VT_NULL;
  } else if (from == VT_NULL) {
    hr = DISP_E_TYPEMISMATCH;
  } else if (vt == VT_BSTR) {
    QString text;
    if (from == VT_EMPTY) text.clear();
    else if (from == VT_BOOL) text = source->boolVal ? QStringLiteral("True") : QStringLiteral("False");
    else if (from == VT_DATE) text = DateText(source->date);
    else if (IsNumeric(from)) text = NumberText(*source);
    else hr = DISP_E_TYPEMISMATCH;
    if (SUCCEEDED(hr)) {
      result.vt = VT_BSTR;
      result.bstrVal = SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<UINT>(text.size()));
    }
  } else if (from == VT_BSTR) {
    hr = FromText(QString::fromUtf16(source->bstrVal, SysStringLen(source->bstrVal)), vt, &result);
  } else if (from == VT_EMPTY || IsNumeric(from)) {
    // An empty source counts as 0, giving 0, False or day number 0.
    hr = IsNumeric(vt) ? StoreNumber(from == VT_EMPTY ? 0 : NumberOf(*source), vt, &result) : DISP_E_BADVARTYPE;
  } else {
    hr = DISP_E_TYPEMISMATCH;
  }
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  // `source` may be `target`, so its text has to live until the conversion is done. The plain
  // assignment then hands over what `result` owns, which is why `result` is not cleared.
  VariantClear(target);
  *target = result;
  return S_OK;
}
