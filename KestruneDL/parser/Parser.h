#pragma once
// The record model's parser: search texts, web-store item XML and pages of
// data-source definitions. The last parse leaves its records in the
// parser's result set.
#include <string>

#include "IKestruneParser.h"
#include "IStringUtil.h"

namespace kestrunedl {

class CKestruneParser : public IKestruneParser, public CQuorObjectRoot {
public:
  CKestruneParser();
  ~CKestruneParser();
  CKestruneParser(const CKestruneParser&) = delete;
  CKestruneParser& operator=(const CKestruneParser&) = delete;

  HRESULT ParseItemXmlFile(const char16_t* xmlPath, const char16_t* picturePath) override;
  HRESULT Reserved() override;
  HRESULT ParsePageFile(const char16_t* pagePath, UINT codePage, const char16_t* preParseExpression,
                        const char16_t* expression, const int* fieldIds, int fieldCount) override;
  HRESULT GetRecordSet(IKestruneRecordSet** out) override;
  HRESULT ResetRecordSet(IKestruneRecordSet** inOut) override;
  HRESULT ParseSearchText(const char16_t* text, int* queryId, char** where, SAFEARRAY** values) override;

private:
  IKestruneRecordSet* m_records;
  IStringUtil* m_stringUtil = nullptr;  // null when the utilities component is missing
  std::u16string m_itemFilePath;
  std::u16string m_picturePath;
};

}  // namespace kestrunedl
