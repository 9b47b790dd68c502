#pragma once
// CSV writer: a header of column names and one line per record, every value
// in double quotes, as UTF-16 with a byte-order mark.
#include "ExporterBase.h"

namespace kestrunesp {

class CExporterCsv : public CTableExporterBase {
public:
  void SetSeparator(std::u16string separator) { m_separator = std::move(separator); }

  const char16_t* GetExtension() override { return u"csv"; }
  int GetOutputKind() override { return 1; }
  void BeginDocument() override { ResetTable(); }
  void WriteField(FieldId id, std::u16string_view text, bool multiValue) override;
  void WriteNamedValue(std::u16string_view name, std::u16string_view value) override;
  void WriteCustomFields(const TextList& names, const TextList& values) override;
  void WriteTracks(const TextList& discs) override;
  void WriteTitle(std::u16string_view title) override;
  void WriteRating(int rating) override;
  void BeginRecord() override { ClearCurrentRow(); }
  void EndRecord() override { StoreCurrentRow(); }

protected:
  void RenderOutput() override;

private:
  std::u16string m_separator = u",";
};

}  // namespace kestrunesp
