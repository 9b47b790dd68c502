#include "SortOrder.h"

#include "StoreCalls.h"
#include "TextTools.h"

namespace kestruneuic {

namespace {
enum class SortKind { None, Text, Date, Int };

SortKind KindOf(FieldId field) {
  switch (field) {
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
      return SortKind::Int;
    default:
      return SortKind::None;
  }
}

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
  if (const int c = CompareLogical(textA, textB); c != 0) return c < 0;
  const char16_t* titleA = TextField(a, KFIELD_TITLE);
  const char16_t* titleB = TextField(b, KFIELD_TITLE);
  return CompareLogical(titleA ? titleA : u"", titleB ? titleB : u"") < 0;
}
}  // namespace

bool IsSortableField(FieldId field) { return KindOf(field) != SortKind::None; }

bool RecordBefore(IKestruneRecord* a, IKestruneRecord* b, FieldId field, int direction) {
  if (direction == 1) std::swap(a, b);
  switch (KindOf(field)) {
    case SortKind::Text: return TextBefore(a, b, field);
    case SortKind::Date: return ValueBefore(DoubleField(a, field), DoubleField(b, field));
    case SortKind::Int: return ValueBefore(IntField(a, field), IntField(b, field));
    case SortKind::None: break;
  }
  return false;
}

}  // namespace kestruneuic
