#pragma once
// A record keeps its fields in one vector sorted by field id and value type,
// and its texts in an arena: no heap node per field, and a row read in column
// order only appends. A field takes 16 bytes: its id, its kind and its value,
// or the address of its text or of its blob's bytes. The record of a row
// lives with its first fields and texts in the row arena of its result.
#include <cstdint>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

#include "IKestruneRecord.h"
#include "RowArena.h"
#include "TextArena.h"

namespace kestrunedl {

class CKestruneRecord : public IKestruneRecord, public CQuorObjectRoot {
public:
  CKestruneRecord() = default;
  // A row's record: room for `fields` values and `textUnits` code units of
  // text, and for the few display texts an item list adds beside them, in
  // `arena`, which the record keeps.
  CKestruneRecord(RowArena& arena, std::size_t fields, std::size_t textUnits);
  CKestruneRecord(const CKestruneRecord&) = delete;
  CKestruneRecord& operator=(const CKestruneRecord&) = delete;
  ~CKestruneRecord();
  // A record in a row arena gives back its reference to the arena, the
  // others their memory.
  void operator delete(CKestruneRecord* record, std::destroying_delete_t);

  HRESULT SetType(int type) override;
  HRESULT GetType(int* type) override;
  HRESULT SetInt(FieldId id, std::int32_t value) override;
  HRESULT GetInt(FieldId id, std::int32_t* value) override;
  HRESULT RemoveInt(FieldId id) override;
  HRESULT SetInt64(FieldId id, std::int64_t value) override;
  HRESULT GetInt64(FieldId id, std::int64_t* value) override;
  HRESULT RemoveInt64(FieldId id) override;
  HRESULT SetDouble(FieldId id, double value) override;
  HRESULT GetDouble(FieldId id, double* value) override;
  HRESULT RemoveDouble(FieldId id) override;
  HRESULT SetString(FieldId id, const char16_t* text) override;
  HRESULT GetString(FieldId id, const char16_t** text) override;
  HRESULT RemoveString(FieldId id) override;
  HRESULT SetBlob(FieldId id, const void* bytes, int size) override;
  HRESULT GetBlob(FieldId id, const void** bytes, int* size) override;
  HRESULT RemoveBlob(FieldId id) override;
  HRESULT CopyFrom(IKestruneRecord* source, int clearFirst) override;
  HRESULT Clear() override;

  // Row reading: a UTF-8 text widened straight into the record.
  void SetUtf8(FieldId id, std::string_view text);

private:
  // The kinds of value in the order of their setters: a field id may hold
  // one value of each kind, as the interface's separate setters allow.
  enum Kind : std::uint8_t { kInt, kInt64, kDouble, kString, kBlob };
  struct Field {
    FieldId id;
    Kind kind;
    union {
      std::int32_t int32;
      std::int64_t int64;
      double real;
      const char16_t* text;     // NUL-terminated, in m_texts
      std::vector<BYTE>* blob;  // the record's own
    };
  };
  static_assert(sizeof(Field) == 16);

  using Position = std::pmr::vector<Field>::iterator;
  // Where (id, kind) is or would go.
  Position Locate(FieldId id, Kind kind);
  // The field of (id, kind); null when the record has none.
  const Field* Find(FieldId id, Kind kind);
  // The field of (id, kind), added when missing; a blob it held is freed.
  Field& Put(FieldId id, Kind kind);
  HRESULT Erase(FieldId id, Kind kind);

  int m_type = RECORD_TYPE_NONE;
  RowArena* m_arena = nullptr;       // one reference, when the record lives in it
  std::pmr::vector<Field> m_fields;  // ascending by (id, kind)
  TextArena m_texts;
};

// A new record with one reference for the caller.
CKestruneRecord* NewRecord();
// A new record of one row of a result, made in `arena` (see the record's
// constructor), with one reference for the caller.
CKestruneRecord* NewRecord(RowArena& arena, std::size_t fields, std::size_t textUnits);

}  // namespace kestrunedl
