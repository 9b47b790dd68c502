#pragma once
// Hands one record's exported fields to a writer, field by field, in the
// order of the export's field list.
#include <cstdint>
#include <map>
#include <vector>

#include "ExporterBase.h"
#include "IKestruneRecordHelper.h"
#include "IStringUtil.h"

namespace kestrunesp {

// Review lines and custom fields as the writers take them.
TextList SplitTrimmedLines(std::u16string_view text);
void SplitCustomFields(std::u16string_view text, TextList* names, TextList* values);
// Whether the field's value is written under the field's own name: not the
// fields that are never exported, nor the custom fields and the reviews,
// which are written under other names.
bool WritesOwnColumn(FieldId id);

class CExportFieldWriter {
public:
  CExportFieldWriter();

  // Category names by id for KFIELD_SUBID.
  void SetCategoryNames(std::map<std::int32_t, std::u16string> names) { m_categories = std::move(names); }
  // Writes the fields; `pictures` makes the title followed by the pictures.
  // List prices written are added to `priceSum` (ten-thousandths).
  void Write(IKestruneRecord* record, const std::vector<FieldId>& fields, CExporterBase& writer, bool pictures,
             std::int64_t* priceSum);

private:
  void WriteStatus(IKestruneRecord* record, CExporterBase& writer);
  void WriteDate(IKestruneRecord* record, FieldId id, CExporterBase& writer);
  void WriteReviews(IKestruneRecord* record, CExporterBase& writer);

  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<IKestruneRecordHelper> m_helper;
  std::map<std::int32_t, std::u16string> m_categories;
};

}  // namespace kestrunesp
