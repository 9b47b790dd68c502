/*
 * Reads the shelf template from the theme and computes the cell spacing and label texts derived
 * from it and the item values. ReadShelfTemplate unpacks the theme's arrays with Ints and Texts,
 * which give an empty list for a missing array or a wrong element type. The label helpers are pure
 * text functions: ShelfShortText shortens one value and ShelfRowLabel joins two of them.
 */
#include "ListShelf.h"

#include <QSize>

#include "platform/muldiv.h"
#include "platform/variant.h"

namespace kestruneui {
namespace {

std::vector<std::int32_t> Ints(SAFEARRAY* array) {
  std::vector<std::int32_t> numbers;
  VARTYPE type = VT_EMPTY;
  std::int32_t* data = nullptr;
  LONG upper = -1;
  // The element type is checked before the data is read as 32-bit integers, since the cast itself
  // checks nothing.
  if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_I4 ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))))
    return numbers;
  // The upper bound is the last index, not a count, hence the + 1; an empty array has -1 and
  // yields no numbers. The array is taken to start at index 0.
  numbers.assign(data, data + upper + 1);
  SafeArrayUnaccessData(array);
  return numbers;
}

QStringList Texts(SAFEARRAY* array) {
  QStringList texts;
  VARTYPE type = VT_EMPTY;
  BSTR* data = nullptr;
  LONG upper = -1;
  if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != VT_BSTR ||
      FAILED(SafeArrayGetUBound(array, 1, &upper)) || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&data))))
    return texts;
  // A null BSTR becomes an empty text instead of being skipped, so positions stay the same as in
  // the array.
  for (LONG i = 0; i <= upper; ++i) texts << (data[i] ? QString::fromUtf16(data[i]) : QString());
  SafeArrayUnaccessData(array);
  return texts;
}

}  // namespace

bool ReadShelfTemplate(IKestruneTheme* theme, ShelfTemplate* out) {
  int package = -1;
  int scheme = -1;
  if (!theme || FAILED(theme->GetCurrentTheme(nullptr, &package, &scheme))) return false;
  SAFEARRAY* texts = nullptr;
  SAFEARRAY* numbers = nullptr;
  SAFEARRAY* groups = nullptr;
  if (FAILED(theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups))) return false;
  const plat::SafeArrayHolder holders[] = {plat::SafeArrayHolder(texts), plat::SafeArrayHolder(numbers),
                                           plat::SafeArrayHolder(groups)};
  const std::vector<std::int32_t> v = Ints(numbers);
  // Entries 0-7 fill the template's sizes in the order its members are declared, and entry 8 is
  // the colour. Reordering the struct's members would silently mix up the values.
  if (v.size() < 9) return false;
  // The colour is stored as 0x00BBGGRR.
  const auto colour = static_cast<std::uint32_t>(v[8]);
  *out = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
          QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF), Texts(groups)};
  return true;
}

// Rounding each part matters: width 101 and gap 11 at zoom 100 give 51 + 6 = 57, while scaling
// their sum of 112 would give 56.
QSize ZoomedShelfSpacing(const ShelfTemplate& t, int zoom) {
  return QSize(MulDiv(t.baseWidth, zoom, 200) + MulDiv(t.baseHspace, zoom, 200),
               MulDiv(t.baseVspace, zoom, 200) + MulDiv(t.baseHeight, zoom, 200));
}

bool IsShelfLabelField(FieldId field) {
  switch (field) {
    case KFIELD_TITLE: case KFIELD_ACTORS: case KFIELD_DIRECTORS: case KFIELD_FORMAT: case KFIELD_ORIGINALTITLE:
    case KFIELD_AUTHORS: case KFIELD_TRANSLATORS: case KFIELD_ARTISTS: case KFIELD_FEATURES: case KFIELD_GENRE:
    case KFIELD_CATALOGNO: case KFIELD_LOCATION:
      return true;
    default:
      return false;
  }
}

QString ShelfShortText(const QString& value) {
  QString text = value;
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  const qsizetype space = text.indexOf(QLatin1Char(' '));
  // "Hanks, Tom" is cut to "Hanks," here and loses the comma below. "Encyclopaedia" has no space
  // and becomes "Encyclopae". A value that starts with a space gives an empty text.
  text = space >= 0 ? text.left(space) : text.left(10);
  const qsizetype comma = text.indexOf(QLatin1Char(','));
  return comma >= 0 ? text.left(comma) : text;
}

QString ShelfRowLabel(const QString& first, const QString& last) {
  return first == last ? first : first + QStringLiteral(" - ") + last;
}

}  // namespace kestruneui
