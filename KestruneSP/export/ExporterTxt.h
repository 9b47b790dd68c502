#pragma once
// Plain-text writer: a title line and "name: value" lines per record, two
// empty lines after each, UTF-16 with a byte-order mark and CR LF.
#include "ExporterBase.h"

namespace kestrunesp {

class CExporterTxt : public CExporterBase {
public:
  const char16_t* GetExtension() override { return u"txt"; }
  int GetOutputKind() override { return 1; }
  void BeginDocument() override { m_wide += u'\uFEFF'; }
  void WriteField(FieldId id, std::u16string_view text, bool multiValue) override;
  void WriteNamedValue(std::u16string_view name, std::u16string_view value) override;
  void WriteCustomFields(const TextList& names, const TextList& values) override;
  void WriteTracks(const TextList& discs) override;
  void WriteTitle(std::u16string_view title) override;
  void WriteRating(int rating) override { WriteField(KFIELD_RATING, RatingText(rating), false); }
  void EndRecord() override { m_wide += u"\r\n\r\n"; }
};

}  // namespace kestrunesp
