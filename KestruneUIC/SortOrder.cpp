#include "SortOrder.h"

#include "StoreCalls.h"
#include "platform/strcmp.h"

namespace kestruneuic {

namespace {

// Records without a value sort after those with one.
bool ValueBefore(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a) return false;
  if (!b) return true;
  return *a < *b;
}

}  // namespace

bool IsSortableField(FieldId field) { return SortKindOf(field) != SortKind::None; }

SortKeys::SortKeys(FieldId field) : m_field(field), m_kind(SortKindOf(field)) {}

void SortKeys::Reserve(std::size_t records) {
  if (m_kind == SortKind::Text) {
    m_texts.reserve(records);
  } else {
    m_values.reserve(records);
  }
}

void SortKeys::Add(IKestruneRecord* record) {
  switch (m_kind) {
    case SortKind::Text: {
      TextKeys keys;
      keys.text = static_cast<std::uint32_t>(m_bytes.size());
      const char16_t* text = TextField(record, m_field);
      keys.present = text != nullptr;
      if (text) AppendLogicalSortKey(text, m_bytes);
      keys.title = static_cast<std::uint32_t>(m_bytes.size());
      // Sorting by title, equal texts are equal titles: no second key.
      if (const char16_t* title = TextField(record, KFIELD_TITLE); text && title && m_field != KFIELD_TITLE)
        AppendLogicalSortKey(title, m_bytes);
      keys.end = static_cast<std::uint32_t>(m_bytes.size());
      m_texts.push_back(keys);
      break;
    }
    case SortKind::Date: m_values.push_back(DoubleField(record, m_field)); break;
    case SortKind::Number: {
      const auto value = IntField(record, m_field);
      m_values.push_back(value ? std::optional<double>(*value) : std::nullopt);  // every int32 is exact as a double
      break;
    }
    case SortKind::None: m_values.push_back(std::nullopt); break;
  }
}

bool SortKeys::TextBefore(const TextKeys& a, const TextKeys& b) const {
  if (!a.present) return false;
  if (!b.present) return true;
  // Texts that are equal in the logical order fall back to the titles; a
  // missing title counts as an empty one.
  if (const int c = Bytes(a.text, a.title).compare(Bytes(b.text, b.title)); c != 0) return c < 0;
  return Bytes(a.title, a.end) < Bytes(b.title, b.end);
}

bool SortKeys::Before(std::size_t a, std::size_t b, int direction) const {
  if (direction == 1) std::swap(a, b);
  switch (m_kind) {
    case SortKind::Text: return TextBefore(m_texts[a], m_texts[b]);
    case SortKind::Date:
    case SortKind::Number: return ValueBefore(m_values[a], m_values[b]);
    case SortKind::None: break;
  }
  return false;
}

bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction) {
  SortKeys keys(field);
  keys.Add(a);
  keys.Add(b);
  return keys.Before(0, 1, direction);
}

}  // namespace kestruneuic
