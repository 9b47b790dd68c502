#pragma once
// The most characters an item's text field holds: its column in a server
// library is VARCHAR of that length, so a longer text is refused there.
#include "KestruneFields.h"

namespace kestrune {

struct ItemTextLimitRow {
  FieldId field;
  int limit;
};

inline constexpr ItemTextLimitRow kItemTextLimits[] = {
    {KFIELD_TITLE, 1024},
    {KFIELD_ASIN, 128},
    {KFIELD_NUMMEDIA, 128},
    {KFIELD_MEDIA, 512},
    {KFIELD_PUBLISHER, 512},
    {KFIELD_GROUP, 128},
    {KFIELD_UPC, 128},
    {KFIELD_EAN, 128},
    {KFIELD_ASPECTRATIO, 128},
    {KFIELD_DVDLAYERS, 128},
    {KFIELD_DVDSIDES, 128},
    {KFIELD_PICTUREFORMAT, 128},
    {KFIELD_REGION, 128},
    {KFIELD_RUNNINGTIME, 128},
    {KFIELD_STUDIO, 512},
    {KFIELD_AUDIENCERATING, 128},
    {KFIELD_NUMPAGES, 128},
    {KFIELD_ORIGINALTITLE, 1024},
    {KFIELD_ISBN, 128},
    {KFIELD_LABEL, 512},
    {KFIELD_NUMTRACKS, 128},
    {KFIELD_ESRBRATING, 128},
    {KFIELD_AVGCUSTOMERRATING, 128},
    {KFIELD_TOTALCUSTOMERREVIEW, 128},
    {KFIELD_AMAZONOFFERLSTID, 512},
    {KFIELD_AMAZONPRICE, 128},
    {KFIELD_AMAZONAVAIL, 128},
    {KFIELD_LISTPRICE, 128},
    {KFIELD_LOWESTNEWPRICE, 128},
    {KFIELD_TOTALNEW, 128},
    {KFIELD_LOWESTUSEDPRICE, 128},
    {KFIELD_TOTALUSED, 128},
    {KFIELD_GENRE, 512},
    {KFIELD_CATALOGNO, 512},
    {KFIELD_CUSTOMSTATUS, 128},
    {KFIELD_STATUSTARGET, 512},
    {KFIELD_LOCATION, 1024},
    {KFIELD_TAG, 1024},
    {KFIELD_SERIES, 1024},
    {KFIELD_VOLUME, 64},
    {KFIELD_AWARDS, 1024},
    {KFIELD_MPN, 64},
    {KFIELD_CREATOR, 1024},
    {KFIELD_PACKAGEDIMENSIONS, 256},
    {KFIELD_DEWEYDECIMALNUMBER, 128},
    {KFIELD_FILMLOCATION, 1024},
    {KFIELD_PLOT, 2048},
};

// The limit of the field in characters; 0 for a field without one.
constexpr int ItemTextLimit(FieldId field) {
  for (const ItemTextLimitRow& row : kItemTextLimits)
    if (row.field == field) return row.limit;
  return 0;
}

}  // namespace kestrune
