#include "SortOrder.h"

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

bool TextBefore(const SortKey& a, const SortKey& b) {
  if (!a.text) return false;
  if (!b.text) return true;
  // Texts that are equal in the logical order fall back to the titles.
  if (const int c = StrCmpLogicalW(*a.text, *b.text); c != 0) return c < 0;
  return StrCmpLogicalW(a.title, b.title) < 0;
}

std::optional<std::u16string_view> TextOf(IKestruneRecord* record, FieldId field) {
  const char16_t* text = TextField(record, field);
  return text ? std::optional<std::u16string_view>(text) : std::nullopt;
}
}  // namespace

bool IsSortableField(FieldId field) { return SortKindOf(field) != SortKind::None; }

SortKey SortKeyOf(IKestruneRecord* record, FieldId field) {
  SortKey key;
  switch (SortKindOf(field)) {
    case SortKind::Text:
      key.text = TextOf(record, field);
      key.title = TextOf(record, KFIELD_TITLE).value_or(u"");
      break;
    case SortKind::Date: key.value = DoubleField(record, field); break;
    case SortKind::Number:
      if (const auto value = IntField(record, field)) key.value = *value;  // every int32 is exact as a double
      break;
    case SortKind::None: break;
  }
  return key;
}

bool KeyBefore(const SortKey& a, const SortKey& b, SortKind kind, int direction) {
  const SortKey& first = direction == 1 ? b : a;
  const SortKey& second = direction == 1 ? a : b;
  switch (kind) {
    case SortKind::Text: return TextBefore(first, second);
    case SortKind::Date:
    case SortKind::Number: return ValueBefore(first.value, second.value);
    case SortKind::None: break;
  }
  return false;
}

bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction) {
  return KeyBefore(SortKeyOf(a, field), SortKeyOf(b, field), SortKindOf(field), direction);
}

}  // namespace kestruneuic
