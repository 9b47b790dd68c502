#pragma once
// How the item list and the exporter sort by a field: as text, as a date,
// as a number, or not at all.
#include "KestruneFields.h"

enum class SortKind { None, Text, Date, Number };

inline SortKind SortKindOf(FieldId field) {
  switch (field) {
    case KFIELD_TITLE: case KFIELD_STATUS: case KFIELD_NUMMEDIA: case KFIELD_PUBLISHER: case KFIELD_UPC:
    case KFIELD_EAN: case KFIELD_RUNNINGTIME: case KFIELD_STUDIO: case KFIELD_AUDIENCERATING: case KFIELD_ACTORS:
    case KFIELD_DIRECTORS: case KFIELD_NUMPAGES: case KFIELD_ORIGINALTITLE: case KFIELD_AUTHORS:
    case KFIELD_TRANSLATORS: case KFIELD_ISBN: case KFIELD_LABEL: case KFIELD_ARTISTS: case KFIELD_ESRBRATING:
    case KFIELD_PLATFORMS: case KFIELD_LISTPRICE: case KFIELD_SUBJECTS: case KFIELD_GENRE: case KFIELD_CATALOGNO:
    case KFIELD_LOCATION: case KFIELD_MEDIA:
      return SortKind::Text;
    case KFIELD_RELEASEDATE: case KFIELD_THEATRICALRELEASE: case KFIELD_PUBLICATIONDATE: case KFIELD_DATEADDED:
      return SortKind::Date;
    case KFIELD_RATING: case KFIELD_NUMCOPIES:
      return SortKind::Number;
    default:
      return SortKind::None;
  }
}
