/*
 * Stores a record as a type number plus one map per value kind, keyed by field id. Setters
 * overwrite, while getters and removers answer E_FAIL for an absent field, which is how callers
 * tell absent from zero or empty. The maps are independent, so one id may hold an int and a string
 * at once. CopyFrom drives the copy from the field list of the source's type, through the
 * interface's getters, then adds attachments for items.
 */
#include "Record.h"

#include "CopyFields.h"
#include "KestruneAttachments.h"
#include "platform/diag.h"

namespace kestrunedl {
namespace {

// On E_FAIL the caller's variable keeps its value, so a default set beforehand survives, as IdOf
// in the history relies on with -1.
template <class Map, class Value>
HRESULT GetFrom(const Map& map, FieldId id, Value* value) {
  const auto found = map.find(id);
  if (found == map.end() || !value) return E_FAIL;
  *value = found->second;
  return S_OK;
}

// Erasing by key answers 0 or 1, so removing an absent field, or the same field twice, gives
// E_FAIL.
template <class Map>
HRESULT RemoveFrom(Map& map, FieldId id) {
  return map.erase(id) ? S_OK : E_FAIL;
}

// Copies one field by its value type, only when the source holds it.
void CopyField(IKestruneRecord* source, IKestruneRecord* target, const KestruneFieldInfo& field) {
  switch (field.type) {
    case FIELD_TYPE_INT64: {
      std::int64_t value = 0;
      if (SUCCEEDED(source->GetInt64(field.id, &value))) target->SetInt64(field.id, value);
      break;
    }
    case FIELD_TYPE_INT32: {
      std::int32_t value = 0;
      if (SUCCEEDED(source->GetInt(field.id, &value))) target->SetInt(field.id, value);
      break;
    }
    case FIELD_TYPE_DOUBLE: {
      double value = 0;
      if (SUCCEEDED(source->GetDouble(field.id, &value))) target->SetDouble(field.id, value);
      break;
    }
    case FIELD_TYPE_STRING: {
      const char16_t* text = nullptr;
      if (SUCCEEDED(source->GetString(field.id, &text))) target->SetString(field.id, text);
      break;
    }
    case FIELD_TYPE_BLOB: {
      const void* bytes = nullptr;
      int size = 0;
      if (SUCCEEDED(source->GetBlob(field.id, &bytes, &size))) target->SetBlob(field.id, bytes, size);
      break;
    }
  }
}

// A blob counts for the attachment copy only when present and not empty.
void CopyNonEmptyBlob(IKestruneRecord* source, IKestruneRecord* target, FieldId id) {
  const void* bytes = nullptr;
  int size = 0;
  if (SUCCEEDED(source->GetBlob(id, &bytes, &size)) && size > 0) target->SetBlob(id, bytes, size);
}

void CopyAttachments(IKestruneRecord* source, IKestruneRecord* target) {
  std::int32_t count = 0;
  // Without a positive count nothing is copied, and attachment fields the target already has stay.
  if (FAILED(source->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) || count <= 0) return;
  for (const FieldId list : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES,
                             KFIELD_ATTACHMENTCHECKSUMS})
    CopyNonEmptyBlob(source, target, list);
  // Slots keep their index: with a count of 3 and an empty content 1, contents 0 and 2 are copied
  // and the count stays 3.
  for (int i = 0; i < count; ++i) CopyNonEmptyBlob(source, target, kestrune::AttachmentContentField(i));
  target->SetInt(KFIELD_ATTACHMENTCOUNT, count);
}

}  // namespace

HRESULT CKestruneRecord::SetType(int type) {
  m_type = type;
  return S_OK;
}

HRESULT CKestruneRecord::GetType(int* type) {
  if (!type) return E_FAIL;
  *type = m_type;
  return S_OK;
}

HRESULT CKestruneRecord::SetInt(FieldId id, std::int32_t value) {
  m_ints[id] = value;
  return S_OK;
}
HRESULT CKestruneRecord::GetInt(FieldId id, std::int32_t* value) { return GetFrom(m_ints, id, value); }
HRESULT CKestruneRecord::RemoveInt(FieldId id) { return RemoveFrom(m_ints, id); }

HRESULT CKestruneRecord::SetInt64(FieldId id, std::int64_t value) {
  m_int64s[id] = value;
  return S_OK;
}
HRESULT CKestruneRecord::GetInt64(FieldId id, std::int64_t* value) { return GetFrom(m_int64s, id, value); }
HRESULT CKestruneRecord::RemoveInt64(FieldId id) { return RemoveFrom(m_int64s, id); }

HRESULT CKestruneRecord::SetDouble(FieldId id, double value) {
  m_doubles[id] = value;
  return S_OK;
}
HRESULT CKestruneRecord::GetDouble(FieldId id, double* value) { return GetFrom(m_doubles, id, value); }
HRESULT CKestruneRecord::RemoveDouble(FieldId id) { return RemoveFrom(m_doubles, id); }

HRESULT CKestruneRecord::SetString(FieldId id, const char16_t* text) {
  // Null is refused and the old text stays; an empty text is stored and counts as present.
  if (!text) return E_FAIL;
  m_strings[id] = text;
  return S_OK;
}

// The pointer leads into the stored string, so it holds only until this field is set or removed or
// the record is cleared.
HRESULT CKestruneRecord::GetString(FieldId id, const char16_t** text) {
  if (!text) return E_FAIL;
  *text = nullptr;
  const auto found = m_strings.find(id);
  if (found == m_strings.end()) return E_FAIL;
  *text = found->second.c_str();
  return S_OK;
}

HRESULT CKestruneRecord::RemoveString(FieldId id) { return RemoveFrom(m_strings, id); }

HRESULT CKestruneRecord::SetBlob(FieldId id, const void* bytes, int size) {
  // Unreadable input: a negative size, or no bytes behind a positive size.
  if (size < 0 || (size > 0 && !bytes)) return E_FAIL;
  const auto* begin = static_cast<const BYTE*>(bytes);
  // A size of 0 stores an empty blob, which GetBlob still reports as present.
  m_blobs[id].assign(begin, begin + size);
  return S_OK;
}

HRESULT CKestruneRecord::GetBlob(FieldId id, const void** bytes, int* size) {
  const auto found = m_blobs.find(id);
  if (found == m_blobs.end() || !bytes || !size) return E_FAIL;
  *bytes = found->second.data();
  *size = static_cast<int>(found->second.size());
  return S_OK;
}

HRESULT CKestruneRecord::RemoveBlob(FieldId id) { return RemoveFrom(m_blobs, id); }

HRESULT CKestruneRecord::CopyFrom(IKestruneRecord* source, int clearFirst) {
  // Copying a record onto itself would clear what is to be copied.
  if (source == this || !source) return S_OK;
  // Without clearFirst the copy merges: fields the source lacks keep their values here.
  if (clearFirst) Clear();
  int type = RECORD_TYPE_NONE;
  if (SUCCEEDED(source->GetType(&type))) m_type = type;
  const auto fields = CopiedFields(type);
  // By now the record may be cleared and has the source's type, yet the result is still S_OK.
  if (fields.empty()) {
    OutputDebugStringW(u"Warning: CKestruneRecord::CopyFrom, record type is not set, result empty.\n");
    return S_OK;
  }
  for (const KestruneFieldInfo* field : fields) CopyField(source, this, *field);
  if (type == RECORD_TYPE_ITEM) CopyAttachments(source, this);
  return S_OK;
}

// Resets the type too and ends every string or blob pointer handed out before.
HRESULT CKestruneRecord::Clear() {
  m_type = RECORD_TYPE_NONE;
  m_ints.clear();
  m_int64s.clear();
  m_doubles.clear();
  m_strings.clear();
  m_blobs.clear();
  return S_OK;
}

}  // namespace kestrunedl
