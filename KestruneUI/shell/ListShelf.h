#pragma once
// The virtual shelf's geometry and labels: the current template's cell and
// gap sizes, the zoom limits, and the label under every shelf row made from
// the sort field of its first and last item.
#include <QString>
#include <QColor>
#include <QStringList>
#include <QSize>

#include <algorithm>
#include <vector>

#include "IKestruneTheme.h"
#include "KestruneFields.h"

namespace kestruneui {

constexpr int kShelfZoomMin = 75;
constexpr int kShelfZoomMax = 200;

// The template values of the current theme and scheme: the working cell and
// gaps (at the prepared zoom), the same four before zoom, the label colour.
struct ShelfTemplate {
  int width = 0, height = 0, hspace = 0, vspace = 0;
  int baseWidth = 0, baseHeight = 0, baseHspace = 0, baseVspace = 0;
  QColor labelColour = Qt::black;
  QStringList groups;  // the picture styles an item can take (KFIELD_GROUP)
};
// False (and `out` unchanged) when the theme has no readable template.
bool ReadShelfTemplate(IKestruneTheme* theme, ShelfTemplate* out);

// The distance between shelf cells while zooming to `zoom` percent: the base
// cell and gaps scaled by zoom / 200, each rounded on its own.
QSize ZoomedShelfSpacing(const ShelfTemplate& t, int zoom);

// True for the sort fields whose values label the shelf rows.
bool IsShelfLabelField(FieldId field);
// One item's part of a label: line breaks become spaces; cut before the first
// space (the first 10 characters when there is none), then before the first comma.
QString ShelfShortText(const QString& value);
// "first - last", or one text when both are the same (case-sensitive).
QString ShelfRowLabel(const QString& first, const QString& last);

// The label of shelf row `shelfRow`: `value(row)` reads the sort field of a
// display row, `perRow` items stand on one shelf row of `rows`. Empty past
// the last shelf row.
template <class ValueOf>
QString ShelfLabelOfRow(int shelfRow, int rows, int perRow, ValueOf value) {
  const long long first = static_cast<long long>(shelfRow) * perRow;
  if (perRow < 1 || shelfRow < 0 || first >= rows) return {};
  const int last = static_cast<int>(std::min<long long>(first + perRow, rows)) - 1;
  return ShelfRowLabel(ShelfShortText(value(static_cast<int>(first))), ShelfShortText(value(last)));
}

}  // namespace kestruneui
