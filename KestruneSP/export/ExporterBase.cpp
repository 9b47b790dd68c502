/*
 * Provides what the writers share: field names, a check of the attachment lists, the final bytes,
 * and a table whose columns grow as values arrive. Calls fill a buffer or the current row;
 * OutputBytes then renders and picks the buffer.
 */
#include "ExporterBase.h"

#include <algorithm>

#include "KestruneAttachments.h"

namespace kestrunesp {

CExporterBase::CExporterBase()
    : m_fields(quor::CreateObject<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo")) {}

const char16_t* CExporterBase::FieldName(FieldId id) {
  const char16_t* name = nullptr;
  if (!m_fields || FAILED(m_fields->GetFieldName(id, 0, &name))) return nullptr;
  return name;
}

bool CExporterBase::AttachmentTypes(IKestruneRecord* record, std::vector<std::int32_t>* types) {
  std::int32_t count = 0;
  const void* ids = nullptr;
  const void* typeBytes = nullptr;
  int idsSize = 0;
  int typesSize = 0;
  // The conditions run left to right, and the lists are read just for a positive count. Ids take
  // four bytes each, so three attachments need exactly 12 bytes of ids and three unpacked types.
  return SUCCEEDED(record->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) && count > 0 &&
         SUCCEEDED(record->GetBlob(KFIELD_ATTACHMENTIDS, &ids, &idsSize)) &&
         SUCCEEDED(record->GetBlob(KFIELD_ATTACHMENTTYPES, &typeBytes, &typesSize)) && idsSize == count * 4 &&
         kestrune::UnpackInt32List(typeBytes, typesSize, types) && types->size() == static_cast<std::size_t>(count);
}

std::string CExporterBase::OutputBytes() {
  RenderOutput();
  if (GetOutputKind() != 1) return m_bytes;
  std::string bytes;
  bytes.reserve(m_wide.size() * 2);
  for (const char16_t c : m_wide) {
    // Low byte first: U+20AC gives AC, then 20.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

void CExporterBase::ClearBuffers() {
  m_bytes.clear();
  m_wide.clear();
}

void CTableExporterBase::SetColumnValue(std::u16string_view name, std::u16string value) {
  AddColumn(name);
  const auto column = std::find(m_columns.begin(), m_columns.end(), name);
  // Only the current row grows. Rows stored before a column was added stay shorter, and the
  // renderers must allow for that.
  m_currentRow.resize(m_columns.size());
  m_currentRow[static_cast<std::size_t>(column - m_columns.begin())] = std::move(value);
}

void CTableExporterBase::AddColumn(std::u16string_view name) {
  if (std::find(m_columns.begin(), m_columns.end(), name) == m_columns.end()) m_columns.emplace_back(name);
}

void CTableExporterBase::ResetTable() {
  m_columns.clear();
  m_rows.clear();
}

}  // namespace kestrunesp
