#include "SortOrder.h"

#include "KestruneSortKind.h"
#include "StoreCalls.h"
#include "TextTools.h"

namespace kestruneuic {

namespace {

// Records without a value sort after those with one.
template <class T>
bool ValueBefore(const std::optional<T>& a, const std::optional<T>& b) {
  if (!a) return false;
  if (!b) return true;
  return *a < *b;
}

bool TextBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field) {
  const char16_t* textA = TextField(a, field);
  const char16_t* textB = TextField(b, field);
  if (!textA) return false;
  if (!textB) return true;
  // Texts that are equal in the logical order fall back to the titles.
  if (const int c = StrCmpLogicalW(textA, textB); c != 0) return c < 0;
  const char16_t* titleA = TextField(a, KFIELD_TITLE);
  const char16_t* titleB = TextField(b, KFIELD_TITLE);
  return StrCmpLogicalW(titleA ? titleA : u"", titleB ? titleB : u"") < 0;
}
}  // namespace

bool IsSortableField(FieldId field) { return SortKindOf(field) != SortKind::None; }

bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction) {
  if (direction == 1) std::swap(a, b);
  switch (SortKindOf(field)) {
    case SortKind::Text: return TextBefore(a, b, field);
    case SortKind::Date: return ValueBefore(DoubleField(a, field), DoubleField(b, field));
    case SortKind::Number: return ValueBefore(IntField(a, field), IntField(b, field));
    case SortKind::None: break;
  }
  return false;
}

}  // namespace kestruneuic
