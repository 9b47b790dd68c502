/*
 * Sets up and tears down the parser and lends out its single record set: the pointer comes without
 * an added reference, and ResetRecordSet empties that same set.
 */
#include "Parser.h"

#include "RecordSet.h"

namespace kestrunedl {

CKestruneParser::CKestruneParser()
    : m_records(static_cast<IKestruneRecordSet*>(QuorNewObject<CKestruneRecordSet, IKestruneRecordSet>())) {
  QuorCreate(u"QuorRTU", u"IStringUtil", &m_stringUtil);
}

CKestruneParser::~CKestruneParser() {
  m_records->Release();
  if (m_stringUtil) m_stringUtil->Release();
}

HRESULT CKestruneParser::Reserved() { return E_NOTIMPL; }

HRESULT CKestruneParser::GetRecordSet(IKestruneRecordSet** out) {
  if (!out) return E_POINTER;
  *out = m_records;
  return S_OK;
}

HRESULT CKestruneParser::ResetRecordSet(IKestruneRecordSet** inOut) {
  // The caller's pointer is nulled; the set itself lives on.
  if (inOut) *inOut = nullptr;
  m_records->Clear();
  return S_OK;
}

}  // namespace kestrunedl
