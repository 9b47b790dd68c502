#pragma once
// One record: a record type plus typed values keyed by field id. The int32,
// int64, double, text and blob values live in five separate maps, so one
// field id may hold a value in each of them.
#include <cstdint>

#include "KestruneFields.h"
#include "KestruneRecordType.h"
#include "QuorCom.h"

class IKestruneRecord : public IRoot {
public:
  virtual HRESULT SetType(int type) = 0;
  virtual HRESULT GetType(int* type) = 0;

  // Getters answer E_FAIL for an absent value and leave the out untouched;
  // removers answer E_FAIL for an absent value.
  virtual HRESULT SetInt(FieldId id, std::int32_t value) = 0;
  virtual HRESULT GetInt(FieldId id, std::int32_t* value) = 0;
  virtual HRESULT RemoveInt(FieldId id) = 0;
  virtual HRESULT SetInt64(FieldId id, std::int64_t value) = 0;
  virtual HRESULT GetInt64(FieldId id, std::int64_t* value) = 0;
  virtual HRESULT RemoveInt64(FieldId id) = 0;
  virtual HRESULT SetDouble(FieldId id, double value) = 0;
  virtual HRESULT GetDouble(FieldId id, double* value) = 0;
  virtual HRESULT RemoveDouble(FieldId id) = 0;

  // Stores a copy of the NUL-terminated text; E_FAIL for a null text.
  virtual HRESULT SetString(FieldId id, const char16_t* text) = 0;
  // Nulls *text first; the pointer stays valid until the field changes, the
  // record is cleared or destroyed.
  virtual HRESULT GetString(FieldId id, const char16_t** text) = 0;
  virtual HRESULT RemoveString(FieldId id) = 0;

  // Stores a copy of the bytes; E_FAIL when they cannot be read.
  virtual HRESULT SetBlob(FieldId id, const void* bytes, int size) = 0;
  // The pointer points into the record, valid as for GetString.
  virtual HRESULT GetBlob(FieldId id, const void** bytes, int* size) = 0;
  virtual HRESULT RemoveBlob(FieldId id) = 0;

  // Copies the source's type and the fields that type carries; always S_OK.
  virtual HRESULT CopyFrom(IKestruneRecord* source, int clearFirst) = 0;
  // Back to type -1 with no fields.
  virtual HRESULT Clear() = 0;

protected:
  ~IKestruneRecord() = default;
};
