#include "Record.h"

#include <algorithm>

#include "CopyFields.h"
#include "KestruneAttachments.h"
#include "platform/diag.h"

namespace kestrunedl {
namespace {

// The index of each kind of value in CKestruneRecord::Value.
constexpr std::size_t kInt = 0, kInt64 = 1, kDouble = 2, kString = 3, kBlob = 4;

template <class T>
HRESULT CopyOut(const T* stored, T* value) {
  if (!stored || !value) return E_FAIL;
  *value = *stored;
  return S_OK;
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
  if (FAILED(source->GetInt(KFIELD_ATTACHMENTCOUNT, &count)) || count <= 0) return;
  for (const FieldId list : {KFIELD_ATTACHMENTIDS, KFIELD_ATTACHMENTTYPES, KFIELD_ATTACHMENTSIZES,
                             KFIELD_ATTACHMENTCHECKSUMS})
    CopyNonEmptyBlob(source, target, list);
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

template <std::size_t Kind>
CKestruneRecord::Position CKestruneRecord::Locate(FieldId id) {
  // A row read in column order always goes at the end.
  const auto before = [id](const Field& field) {
    return field.id < id || (field.id == id && field.value.index() < Kind);
  };
  if (m_fields.empty() || before(m_fields.back())) return m_fields.end();
  return std::partition_point(m_fields.begin(), m_fields.end(), before);
}

template <std::size_t Kind>
const std::variant_alternative_t<Kind, CKestruneRecord::Value>* CKestruneRecord::Find(FieldId id) {
  const Position at = Locate<Kind>(id);
  return Holds<Kind>(at, id) ? &std::get<Kind>(at->value) : nullptr;
}

template <std::size_t Kind, class T>
void CKestruneRecord::Put(FieldId id, T&& value) {
  const Position at = Locate<Kind>(id);
  if (Holds<Kind>(at, id)) {
    at->value.template emplace<Kind>(std::forward<T>(value));
  } else {
    m_fields.insert(at, Field{id, Value(std::in_place_index<Kind>, std::forward<T>(value))});
  }
}

template <std::size_t Kind>
HRESULT CKestruneRecord::Erase(FieldId id) {
  const Position at = Locate<Kind>(id);
  if (!Holds<Kind>(at, id)) return E_FAIL;
  m_fields.erase(at);
  return S_OK;
}

HRESULT CKestruneRecord::SetInt(FieldId id, std::int32_t value) {
  Put<kInt>(id, value);
  return S_OK;
}
HRESULT CKestruneRecord::GetInt(FieldId id, std::int32_t* value) { return CopyOut(Find<kInt>(id), value); }
HRESULT CKestruneRecord::RemoveInt(FieldId id) { return Erase<kInt>(id); }

HRESULT CKestruneRecord::SetInt64(FieldId id, std::int64_t value) {
  Put<kInt64>(id, value);
  return S_OK;
}
HRESULT CKestruneRecord::GetInt64(FieldId id, std::int64_t* value) { return CopyOut(Find<kInt64>(id), value); }
HRESULT CKestruneRecord::RemoveInt64(FieldId id) { return Erase<kInt64>(id); }

HRESULT CKestruneRecord::SetDouble(FieldId id, double value) {
  Put<kDouble>(id, value);
  return S_OK;
}
HRESULT CKestruneRecord::GetDouble(FieldId id, double* value) { return CopyOut(Find<kDouble>(id), value); }
HRESULT CKestruneRecord::RemoveDouble(FieldId id) { return Erase<kDouble>(id); }

HRESULT CKestruneRecord::SetString(FieldId id, const char16_t* text) {
  if (!text) return E_FAIL;
  Put<kString>(id, m_texts.Store(text));
  return S_OK;
}

void CKestruneRecord::Reserve(std::size_t fields, std::size_t textUnits) {
  m_fields.reserve(fields);
  m_texts.Reserve(textUnits);
}

void CKestruneRecord::SetUtf8(FieldId id, std::string_view text) { Put<kString>(id, m_texts.StoreUtf8(text)); }

HRESULT CKestruneRecord::GetString(FieldId id, const char16_t** text) {
  if (!text) return E_FAIL;
  const char16_t* const* stored = Find<kString>(id);
  *text = stored ? *stored : nullptr;
  return stored ? S_OK : E_FAIL;
}

HRESULT CKestruneRecord::RemoveString(FieldId id) { return Erase<kString>(id); }

HRESULT CKestruneRecord::SetBlob(FieldId id, const void* bytes, int size) {
  // Unreadable input: a negative size, or no bytes behind a positive size.
  if (size < 0 || (size > 0 && !bytes)) return E_FAIL;
  const auto* begin = static_cast<const BYTE*>(bytes);
  Put<kBlob>(id, std::vector<BYTE>(begin, begin + size));
  return S_OK;
}

HRESULT CKestruneRecord::GetBlob(FieldId id, const void** bytes, int* size) {
  const std::vector<BYTE>* stored = Find<kBlob>(id);
  if (!stored || !bytes || !size) return E_FAIL;
  *bytes = stored->data();
  *size = static_cast<int>(stored->size());
  return S_OK;
}

HRESULT CKestruneRecord::RemoveBlob(FieldId id) { return Erase<kBlob>(id); }

HRESULT CKestruneRecord::CopyFrom(IKestruneRecord* source, int clearFirst) {
  // Copying a record onto itself would clear what is to be copied.
  if (source == this || !source) return S_OK;
  if (clearFirst) Clear();
  int type = RECORD_TYPE_NONE;
  if (SUCCEEDED(source->GetType(&type))) m_type = type;
  const auto fields = CopiedFields(type);
  if (fields.empty()) {
    OutputDebugStringW(u"Warning: CKestruneRecord::CopyFrom, record type is not set, result empty.\n");
    return S_OK;
  }
  for (const KestruneFieldInfo* field : fields) CopyField(source, this, *field);
  if (type == RECORD_TYPE_ITEM) CopyAttachments(source, this);
  return S_OK;
}

HRESULT CKestruneRecord::Clear() {
  m_type = RECORD_TYPE_NONE;
  m_fields.clear();
  m_texts.Clear();
  return S_OK;
}

CKestruneRecord* NewRecord() {
  return static_cast<CKestruneRecord*>(
      static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>()));
}

}  // namespace kestrunedl
