#pragma once
// A record keeps its fields in one vector sorted by field id and value type,
// and its texts in an arena: no heap node per field, and a row read in column
// order only appends.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "IKestruneRecord.h"
#include "TextArena.h"

namespace kestrunedl {

class CKestruneRecord : public IKestruneRecord, public CQuorObjectRoot {
public:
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

  // Row reading: room for `fields` values and `textUnits` code units of text,
  // and a UTF-8 text widened straight into the record.
  void Reserve(std::size_t fields, std::size_t textUnits);
  void SetUtf8(FieldId id, std::string_view text);

private:
  // The alternatives in the order of their kinds: a field id may hold one
  // value of each kind, as the interface's separate setters allow.
  // A text is a NUL-terminated string in m_texts.
  using Value = std::variant<std::int32_t, std::int64_t, double, const char16_t*, std::vector<BYTE>>;
  struct Field {
    FieldId id;
    Value value;
  };

  using Position = std::vector<Field>::iterator;
  // Where (id, Kind) is or would go, and whether it is there.
  template <std::size_t Kind>
  Position Locate(FieldId id);
  template <std::size_t Kind>
  bool Holds(Position at, FieldId id) const {
    return at != m_fields.end() && at->id == id && at->value.index() == Kind;
  }
  template <std::size_t Kind>
  const std::variant_alternative_t<Kind, Value>* Find(FieldId id);
  template <std::size_t Kind, class T>
  void Put(FieldId id, T&& value);
  template <std::size_t Kind>
  HRESULT Erase(FieldId id);

  int m_type = RECORD_TYPE_NONE;
  std::vector<Field> m_fields;  // ascending by (id, kind)
  TextArena m_texts;
};

// A new record with one reference for the caller.
CKestruneRecord* NewRecord();

}  // namespace kestrunedl
