/*
 * Builds the texts and image numbers shown for one record. The functions keep no state: each reads
 * the record through its interface, and a failed read gives an empty text or a default. The row
 * and tooltip details share the same steps: look up a field's name, format its value by kind, and
 * drop the pair when either is empty. They differ in their fields, order and separators.
 */
#include "ListRowText.h"

#include <algorithm>
#include <vector>

#include "TreeIconSet.h"
#include "platform/bstr.h"

namespace kestruneui {
namespace {

constexpr int kNoCategoryImage = 1;
constexpr int kHoldingImage = 6;
constexpr int kStatusImageBase = 7;
constexpr int kNoStatusImage = 15;

QString FieldName(IKestruneDataLayerInfo* fields, FieldId field) {
  const char16_t* name = nullptr;
  return fields && SUCCEEDED(fields->GetFieldName(field, 0, &name)) && name ? QString::fromUtf16(name) : QString();
}

bool IsDateField(FieldId field) {
  return field == KFIELD_DATEADDED || field == KFIELD_RELEASEDATE || field == KFIELD_THEATRICALRELEASE ||
         field == KFIELD_PUBLICATIONDATE;
}

QString ShortDate(IStringUtil* strings, double date) {
  BSTR text = nullptr;
  if (!strings || FAILED(strings->FormatDate(date, &text, static_cast<int>(DATE_SHORTDATE))) || !text) return {};
  // The text is copied before the BSTR is freed; this function owns the BSTR and must free it
  // after a successful call.
  const QString result = QString::fromUtf16(text);
  SysFreeString(text);
  return result;
}

}  // namespace

QString FieldText(IKestruneRecord* record, FieldId field) {
  const char16_t* text = nullptr;
  return record && SUCCEEDED(record->GetString(field, &text)) && text ? QString::fromUtf16(text) : QString();
}

RowTexts ReadRowTexts(IKestruneRecord* record) {
  RowTexts texts;
  if (!record) return texts;
  texts.title = FieldText(record, KFIELD_TITLE);
  const QString media = FieldText(record, KFIELD_MEDIA);
  // Both values go into one arg call, which fills the places in a single pass, so a "%1" or "%2"
  // inside a title stays as it is. "Dune" with media "DVD" becomes "Dune (DVD)".
  if (!media.isEmpty()) texts.title = QStringLiteral("%1 (%2)").arg(texts.title, media);
  std::int32_t value = 0;
  if (SUCCEEDED(record->GetInt(KFIELD_RATING, &value))) texts.rating = value;
  texts.statusText = FieldText(record, KFIELD_STATUS);
  // The test holds for a status of 0 or more: status 2 gives image 9, while -1 gives 6 and falls
  // to the image for no status.
  if (SUCCEEDED(record->GetInt(KFIELD_STATUS, &value)) && value + kStatusImageBase > 6)
    texts.statusIcon = value + kStatusImageBase;
  else
    texts.statusIcon = kNoStatusImage;
  return texts;
}

QString RowDetailText(IKestruneRecord* record, FieldId sortField, IKestruneDataLayerInfo* fields,
                      IStringUtil* strings) {
  if (!record) return {};
  // This order is the display order of the detail line.
  std::vector<FieldId> candidates{KFIELD_CATALOGNO, KFIELD_LOCATION,     KFIELD_NUMCOPIES, KFIELD_STATUS,
                                  KFIELD_AUTHORS,   KFIELD_ACTORS,       KFIELD_ARTISTS,   KFIELD_DIRECTORS,
                                  KFIELD_TRANSLATORS, KFIELD_PUBLISHER,  KFIELD_STUDIO,    KFIELD_LABEL,
                                  KFIELD_DATEADDED, KFIELD_RELEASEDATE,  KFIELD_THEATRICALRELEASE,
                                  KFIELD_PUBLICATIONDATE};
  // Moves the sort field to the front and keeps the order of the others: sorting by location turns
  // catalogue number, location, copies into location, catalogue number, copies. A sort field not
  // in the list changes nothing.
  if (const auto it = std::find(candidates.begin(), candidates.end(), sortField); it != candidates.end())
    std::rotate(candidates.begin(), it, it + 1);
  QString detail;
  for (FieldId field : candidates) {
    const QString name = FieldName(fields, field);
    if (name.isEmpty()) continue;
    QString value;
    if (field == KFIELD_NUMCOPIES) {
      std::int32_t copies = 0;
      // A count of 0 or less is treated as absent, so the line does not show "0" copies.
      if (FAILED(record->GetInt(field, &copies)) || copies <= 0) continue;
      value = QString::number(copies);
    } else if (IsDateField(field)) {
      double date = 0;
      if (FAILED(record->GetDouble(field, &date))) continue;
      value = ShortDate(strings, date);
    } else {
      value = FieldText(record, field);
      // The two-character break must be replaced first; otherwise its carriage return would stay
      // in the text.
      value.replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).replace(QLatin1Char('\n'), QStringLiteral(" / "));
    }
    if (value.isEmpty()) continue;
    detail += QStringLiteral("%1: %2 \t").arg(name, value);
  }
  return detail;
}

QString TooltipDetailText(IKestruneRecord* record, IKestruneDataLayerInfo* fields, IStringUtil* strings) {
  if (!record) return {};
  QString detail;
  for (FieldId field : {KFIELD_CATALOGNO, KFIELD_LOCATION, KFIELD_DATEADDED, KFIELD_RELEASEDATE}) {
    const QString name = FieldName(fields, field);
    QString value;
    double date = 0;
    if (IsDateField(field)) {
      if (SUCCEEDED(record->GetDouble(field, &date))) value = ShortDate(strings, date);
    } else {
      value = FieldText(record, field);
      value.replace(QStringLiteral("\r\n"), QStringLiteral(", ")).replace(QLatin1Char('\n'), QStringLiteral(", "));
    }
    // A failed date read leaves the value empty, so the field is dropped here like an empty text.
    if (name.isEmpty() || value.isEmpty()) continue;
    detail += QStringLiteral("%1: %2 \r\n").arg(name, value);
  }
  // The size check covers an item with none of the four fields, where there is no line break to
  // remove.
  if (detail.size() >= 2) detail.chop(2);  // the last line break
  return detail;
}

int CategoryImage(IKestruneRecord* record, IKestruneTreeController* tree) {
  std::int32_t category = 0;
  // The fixed images for no category and for the holding node are settled before the tree is
  // needed, so both work with a null tree. Only a real category that cannot be looked up gives -1.
  if (!record || FAILED(record->GetInt(KFIELD_SUBID, &category)) || category == 0) return kNoCategoryImage;
  if (category == NODE_HOLDING) return kHoldingImage;
  const char16_t* name = nullptr;
  TREENODEINFO* info = nullptr;
  if (!tree || FAILED(tree->GetNode(TREEKIND_CATEGORY, category, &name, &info)) || !info) return -1;
  return CategoryImageIndex(info->icon);
}

}  // namespace kestruneui
