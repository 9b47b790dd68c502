/*
 * Stores values under a pair of field id and kind. Setters go through Put, removers through Erase
 * and getters through Find, and all three rely on Locate, so the sort order has to hold after each
 * change. Getters of texts and blobs hand out pointers into the record, not copies. CopyFrom reads
 * its source through the interface alone and writes with this record's own setters.
 */
#include "Record.h"

#include <algorithm>

#include "CopyFields.h"
#include "KestruneAttachments.h"
#include "platform/diag.h"

namespace kestrunedl {
namespace {

// What an item list adds beside a row's values: a category name, date
// texts, a copies text, sort names.
constexpr std::size_t kDisplayFields = 4, kDisplayTextUnits = 64;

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

// The count steers the copy: when it is missing or not positive, the target's attachment fields
// are left alone. With a count of 2, the content fields of indexes 0 and 1 follow the four lists.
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

CKestruneRecord::CKestruneRecord(RowArena& arena, std::size_t fields, std::size_t textUnits)
    : m_arena(&arena), m_fields(&arena) {
  // This reference is given back in operator delete, not in the destructor, because the field
  // vector's memory still belongs to the arena while the members are destroyed.
  arena.AddRef();
  m_fields.reserve(fields + kDisplayFields);
  // For 100 units asked, 164 are reserved, which is 328 bytes.
  const std::size_t units = textUnits + kDisplayTextUnits;
  m_texts.Use(static_cast<char16_t*>(arena.allocate(units * sizeof(char16_t), alignof(char16_t))), units);
}

// Blobs come from the ordinary heap even for a record in an arena, so the arena's end would not
// free them.
CKestruneRecord::~CKestruneRecord() { Clear(); }

void CKestruneRecord::operator delete(CKestruneRecord* record, std::destroying_delete_t) {
  // Every record is made whole as CQuorObject<CKestruneRecord>.
  auto* object = static_cast<CQuorObject<CKestruneRecord>*>(record);
  // Read before the destructor ends the object's life and released after it: the last release
  // frees the very memory the record stood in.
  RowArena* arena = record->m_arena;
  object->~CQuorObject();
  if (arena) {
    arena->Release();
  } else {
    ::operator delete(object);
  }
}

CKestruneRecord::Position CKestruneRecord::Locate(FieldId id, Kind kind) {
  // A row read in column order always goes at the end.
  const auto before = [id, kind](const Field& field) {
    return field.id < id || (field.id == id && field.kind < kind);
  };
  // With ids 3, 5 and 9 held, id 12 goes to the end without a search, while id 4 is searched for
  // and yields the place of 5. The result may thus be a neighbour, so callers compare id and kind
  // before using it.
  if (m_fields.empty() || before(m_fields.back())) return m_fields.end();
  return std::partition_point(m_fields.begin(), m_fields.end(), before);
}

const CKestruneRecord::Field* CKestruneRecord::Find(FieldId id, Kind kind) {
  const Position at = Locate(id, kind);
  return at != m_fields.end() && at->id == id && at->kind == kind ? &*at : nullptr;
}

// A blob field that was already there comes back with the freed address still in it, so the caller
// must assign the new value at once. The reference holds only until the next insertion or removal,
// which may move the fields.
CKestruneRecord::Field& CKestruneRecord::Put(FieldId id, Kind kind) {
  const Position at = Locate(id, kind);
  if (at != m_fields.end() && at->id == id && at->kind == kind) {
    if (kind == kBlob) delete at->blob;
    return *at;
  }
  Field field{};
  field.id = id;
  field.kind = kind;
  return *m_fields.insert(at, field);
}

// Values of other kinds under the same id stay, and a removed text's characters remain in m_texts.
HRESULT CKestruneRecord::Erase(FieldId id, Kind kind) {
  const Position at = Locate(id, kind);
  if (at == m_fields.end() || at->id != id || at->kind != kind) return E_FAIL;
  if (kind == kBlob) delete at->blob;
  m_fields.erase(at);
  return S_OK;
}

HRESULT CKestruneRecord::SetInt(FieldId id, std::int32_t value) {
  Put(id, kInt).int32 = value;
  return S_OK;
}

HRESULT CKestruneRecord::GetInt(FieldId id, std::int32_t* value) {
  const Field* field = Find(id, kInt);
  // On failure the output keeps what the caller put there, so a preset default survives. The other
  // number getters do the same.
  if (!field || !value) return E_FAIL;
  *value = field->int32;
  return S_OK;
}

HRESULT CKestruneRecord::RemoveInt(FieldId id) { return Erase(id, kInt); }

HRESULT CKestruneRecord::SetInt64(FieldId id, std::int64_t value) {
  Put(id, kInt64).int64 = value;
  return S_OK;
}

HRESULT CKestruneRecord::GetInt64(FieldId id, std::int64_t* value) {
  const Field* field = Find(id, kInt64);
  if (!field || !value) return E_FAIL;
  *value = field->int64;
  return S_OK;
}

HRESULT CKestruneRecord::RemoveInt64(FieldId id) { return Erase(id, kInt64); }

HRESULT CKestruneRecord::SetDouble(FieldId id, double value) {
  Put(id, kDouble).real = value;
  return S_OK;
}

HRESULT CKestruneRecord::GetDouble(FieldId id, double* value) {
  const Field* field = Find(id, kDouble);
  if (!field || !value) return E_FAIL;
  *value = field->real;
  return S_OK;
}

HRESULT CKestruneRecord::RemoveDouble(FieldId id) { return Erase(id, kDouble); }

HRESULT CKestruneRecord::SetString(FieldId id, const char16_t* text) {
  if (!text) return E_FAIL;
  const char16_t* stored = m_texts.Store(text);
  Put(id, kString).text = stored;
  return S_OK;
}

void CKestruneRecord::SetUtf8(FieldId id, std::string_view text) {
  const char16_t* stored = m_texts.StoreUtf8(text);
  Put(id, kString).text = stored;
}

// Unlike the number getters, this one sets the output to null when the field is missing. The text
// must not be used after Clear.
HRESULT CKestruneRecord::GetString(FieldId id, const char16_t** text) {
  if (!text) return E_FAIL;
  const Field* field = Find(id, kString);
  *text = field ? field->text : nullptr;
  return field ? S_OK : E_FAIL;
}

HRESULT CKestruneRecord::RemoveString(FieldId id) { return Erase(id, kString); }

HRESULT CKestruneRecord::SetBlob(FieldId id, const void* bytes, int size) {
  // Unreadable input: a negative size, or no bytes behind a positive size.
  if (size < 0 || (size > 0 && !bytes)) return E_FAIL;
  // Size 0 gives an empty range even with a null pointer, so an empty blob is stored and counts as
  // present.
  const auto* begin = static_cast<const BYTE*>(bytes);
  // Made before the old blob goes: the bytes may be the old blob's own.
  auto* blob = new std::vector<BYTE>(begin, begin + size);
  Put(id, kBlob).blob = blob;
  return S_OK;
}

// The bytes handed out last until this blob is set again or removed, or the record is cleared.
HRESULT CKestruneRecord::GetBlob(FieldId id, const void** bytes, int* size) {
  const Field* field = Find(id, kBlob);
  if (!field || !bytes || !size) return E_FAIL;
  *bytes = field->blob->data();
  *size = static_cast<int>(field->blob->size());
  return S_OK;
}

HRESULT CKestruneRecord::RemoveBlob(FieldId id) { return Erase(id, kBlob); }

HRESULT CKestruneRecord::CopyFrom(IKestruneRecord* source, int clearFirst) {
  // Copying a record onto itself would clear what is to be copied.
  if (source == this || !source) return S_OK;
  // Without clearing, the copy is a merge: fields the source lacks keep their values here.
  if (clearFirst) Clear();
  int type = RECORD_TYPE_NONE;
  if (SUCCEEDED(source->GetType(&type))) m_type = type;
  // The source's type chooses the fields to ask for. Apart from an item's attachments, whatever it
  // holds outside that list is not copied.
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
  // The fields hold plain pointers, so emptying the vector first would lose the blobs' addresses
  // and leak them.
  for (const Field& field : m_fields) {
    if (field.kind == kBlob) delete field.blob;
  }
  m_fields.clear();
  m_texts.Clear();
  return S_OK;
}

CKestruneRecord* NewRecord() {
  return static_cast<CKestruneRecord*>(
      static_cast<IKestruneRecord*>(QuorNewObject<CKestruneRecord, IKestruneRecord>()));
}

CKestruneRecord* NewRecord(RowArena& arena, std::size_t fields, std::size_t textUnits) {
  using Object = CQuorObject<CKestruneRecord>;
  auto* record = new (arena.allocate(sizeof(Object), alignof(Object))) Object(arena, fields, textUnits);
  record->AddRef();
  return record;
}

}  // namespace kestrunedl
