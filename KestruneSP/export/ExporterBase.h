#pragma once
// The writer base: the calls the export driver makes per document and per
// record, and the two output buffers. A writer overrides the calls its format
// uses; the others do nothing.
#include <string>
#include <string_view>

#include "ExportText.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneRecord.h"
#include "QuorPtr.h"

namespace kestrunesp {

class CExporterBase {
public:
  CExporterBase();
  virtual ~CExporterBase() = default;
  CExporterBase(const CExporterBase&) = delete;
  CExporterBase& operator=(const CExporterBase&) = delete;

  virtual const char16_t* GetExtension() = 0;
  // 0: the 8-bit buffer is the file; 1: the UTF-16 buffer; -1: the writer
  // saves its output itself.
  virtual int GetOutputKind() = 0;

  virtual void BeginDocument() {}
  virtual void WriteFontTable() {}
  virtual void BeginBody() {}
  virtual void EndDocument() {}
  virtual void WriteField(FieldId, std::u16string_view /*text*/, bool /*multiValue*/) {}
  virtual void WriteNamedValue(std::u16string_view /*name*/, std::u16string_view /*value*/) {}
  virtual void WritePictures(IKestruneRecord*) {}
  virtual void WriteCustomFields(const TextList& /*names*/, const TextList& /*values*/) {}
  virtual void WriteReviews(std::u16string_view /*average*/, std::u16string_view /*count*/,
                            const TextList& /*summaries*/, const TextList& /*ratings*/,
                            const TextList& /*comments*/) {}
  virtual void WriteTracks(const TextList& /*discs*/) {}
  virtual void WriteTitle(std::u16string_view) {}
  virtual void WriteRating(int) {}
  virtual void BeginRecord() {}
  virtual void EndRecord() {}

  // The file's bytes after EndDocument: the buffer GetOutputKind names, the
  // UTF-16 one as little-endian bytes.
  std::string OutputBytes();
  void ClearBuffers();

protected:
  // The attachment types of the record in list order; false when it has no
  // attachments or its lists disagree with its attachment count.
  static bool AttachmentTypes(IKestruneRecord* record, std::vector<std::int32_t>* types);
  // The catalogue's display name; null when the field has none.
  const char16_t* FieldName(FieldId id);
  // Table writers build their text from the stored rows here, once, rather
  // than after every record: the bytes are the same.
  virtual void RenderOutput() {}

  std::string m_bytes;
  std::u16string m_wide;

private:
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;
};

// Base of the writers that lay the records out as a table of named columns.
class CTableExporterBase : public CExporterBase {
protected:
  // Stores `value` in the column `name` (compared exactly), adding the column
  // at the end when it is new.
  void SetColumnValue(std::u16string_view name, std::u16string value);
  // Adds the column at the end unless it is there already.
  void AddColumn(std::u16string_view name);
  void ResetTable();
  void ClearCurrentRow() { m_currentRow.clear(); }
  void StoreCurrentRow() { m_rows.push_back(std::move(m_currentRow)); m_currentRow.clear(); }

  std::vector<TextList> m_rows;
  TextList m_columns;

private:
  TextList m_currentRow;
};

}  // namespace kestrunesp
