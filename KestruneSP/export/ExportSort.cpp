#include "ExportSort.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <optional>

namespace kestrunesp {

namespace {

enum class SortKind { None, Text, Date, Number };

SortKind KindOf(FieldId id) {
  switch (id) {
    case KFIELD_TITLE: case KFIELD_STATUS: case KFIELD_NUMMEDIA: case KFIELD_PUBLISHER: case KFIELD_UPC:
    case KFIELD_EAN: case KFIELD_RUNNINGTIME: case KFIELD_STUDIO: case KFIELD_AUDIENCERATING: case KFIELD_ACTORS:
    case KFIELD_DIRECTORS: case KFIELD_NUMPAGES: case KFIELD_ORIGINALTITLE: case KFIELD_AUTHORS:
    case KFIELD_TRANSLATORS: case KFIELD_ISBN: case KFIELD_LABEL: case KFIELD_ARTISTS: case KFIELD_ESRBRATING:
    case KFIELD_PLATFORMS: case KFIELD_LISTPRICE: case KFIELD_SUBJECTS: case KFIELD_GENRE: case KFIELD_CATALOGNO:
    case KFIELD_LOCATION:
      return SortKind::Text;
    case KFIELD_RELEASEDATE: case KFIELD_THEATRICALRELEASE: case KFIELD_PUBLICATIONDATE: case KFIELD_DATEADDED:
      return SortKind::Date;
    case KFIELD_RATING: case KFIELD_NUMCOPIES:
      return SortKind::Number;
    default:
      return SortKind::None;
  }
}

// One record's sort key; a record without a value has none.
struct Keyed {
  IKestruneRecord* record;
  std::optional<QCollatorSortKey> text;
  std::optional<double> number;
};

std::optional<double> NumberOf(IKestruneRecord* record, FieldId id, SortKind kind) {
  if (kind == SortKind::Date) {
    double value = 0;
    if (SUCCEEDED(record->GetDouble(id, &value))) return value;
  } else {
    std::int32_t value = 0;
    if (SUCCEEDED(record->GetInt(id, &value))) return value;
  }
  return std::nullopt;
}

// Strict weak ordering: present values in key order, then missing values.
bool Before(const Keyed& a, const Keyed& b) {
  if (a.text || b.text) {
    if (!a.text || !b.text) return a.text.has_value();
    return a.text->compare(*b.text) < 0;
  }
  if (!a.number || !b.number) return a.number.has_value() && !b.number.has_value();
  return *a.number < *b.number;
}

}  // namespace

void SortRecords(std::vector<IKestruneRecord*>& records, FieldId sortField, bool descending) {
  const SortKind kind = KindOf(sortField);
  if (kind == SortKind::None) return;
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<Keyed> keyed;
  keyed.reserve(records.size());
  for (IKestruneRecord* record : records) {
    Keyed entry{record, std::nullopt, std::nullopt};
    if (kind == SortKind::Text) {
      const char16_t* text = nullptr;
      if (SUCCEEDED(record->GetString(sortField, &text)) && text)
        entry.text = collator.sortKey(QString::fromUtf16(text));
    } else {
      entry.number = NumberOf(record, sortField, kind);
    }
    keyed.push_back(std::move(entry));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
    return descending ? Before(b, a) : Before(a, b);
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) records[i] = keyed[i].record;
}

}  // namespace kestrunesp
