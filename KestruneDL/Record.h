/*
 * Declares the in-memory record, whose fields live in maps split by value type, so a field must be
 * read with the getter that matches its setter. String and blob getters lend pointers into those
 * maps, and changing, removing or clearing the field ends them. The methods take no lock, so
 * threads sharing a record must serialize their calls.
 */
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "IKestruneRecord.h"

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

private:
  // CopyFrom takes it from the source and Clear resets it to RECORD_TYPE_NONE.
  int m_type = RECORD_TYPE_NONE;
  std::map<FieldId, std::int32_t> m_ints;
  std::map<FieldId, std::int64_t> m_int64s;
  std::map<FieldId, double> m_doubles;
  std::map<FieldId, std::u16string> m_strings;
  std::map<FieldId, std::vector<BYTE>> m_blobs;
};

}  // namespace kestrunedl
