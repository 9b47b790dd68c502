#pragma once
// What the item list shows of one record besides its title column: the
// medium row's title with media, rating, status icon and detail line, and the
// category icon of the list and details modes.
#include <QString>

#include "IKestruneDataLayerInfo.h"
#include "IKestruneRecord.h"
#include "IKestruneTreeController.h"
#include "IStringUtil.h"

namespace kestruneui {

struct RowTexts {
  QString title;       // "title (media)" when the item has a media value
  int rating = 0;      // 0-50: 0-5 stars in halves
  QString statusText;  // the status text the loader keeps under KFIELD_STATUS
  int statusIcon = 15; // tree image: status + 7, 15 without a status
};
RowTexts ReadRowTexts(IKestruneRecord* record);

// The medium row's detail line: "name: value \t" pairs of the fields the item
// has, the sort field first when it is one of them.
QString RowDetailText(IKestruneRecord* record, FieldId sortField, IKestruneDataLayerInfo* fields,
                      IStringUtil* strings);

// The item tooltip's lines: "name: value" of the catalogue number and the
// location (line breaks as ", "), the date added and the release date.
QString TooltipDetailText(IKestruneRecord* record, IKestruneDataLayerInfo* fields, IStringUtil* strings);

// The tree image of the item's category: 1 without a category, 6 for the
// holding node, the category's icon + 19 otherwise; -1 when the node is unknown.
int CategoryImage(IKestruneRecord* record, IKestruneTreeController* tree);

// A string field as text; empty when absent.
QString FieldText(IKestruneRecord* record, FieldId field);

}  // namespace kestruneui
