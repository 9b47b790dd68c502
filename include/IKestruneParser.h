#pragma once
// The record model's parser: turns a user's search text into a WHERE text
// with its bound values, and web-store responses and downloaded pages into
// item records held in the parser's result set.
#include "IKestruneRecordSet.h"
#include "QuorCom.h"
#include "platform/variant.h"

class IKestruneParser : public IRoot {
public:
  // Reads the Item elements of a saved web-store response into the result
  // set. A null argument keeps the path of the previous call. S_OK whenever
  // the file could not be read or held no items (the set is then empty).
  virtual HRESULT ParseItemXmlFile(const char16_t* xmlPath, const char16_t* picturePath) = 0;
  // Keeps its place in the interface; E_NOTIMPL.
  virtual HRESULT Reserved() = 0;
  // Turns every match of `expression` in the page into one item record, the
  // capture groups mapped onto fieldIds in group order. codePage is 65001
  // (UTF-8) or 0 (Windows-1252); preParseExpression may be null or empty.
  virtual HRESULT ParsePageFile(const char16_t* pagePath, UINT codePage, const char16_t* preParseExpression,
                                const char16_t* expression, const int* fieldIds, int fieldCount) = 0;
  // The parser's result set, without a reference of the caller's own.
  virtual HRESULT GetRecordSet(IKestruneRecordSet** out) = 0;
  // Empties the result set and sets *inOut to null.
  virtual HRESULT ResetRecordSet(IKestruneRecordSet** inOut) = 0;
  // Sets *queryId to the query to run; on S_OK *where is a CoTaskMemAlloc
  // WHERE text and *values a SAFEARRAY of VT_BSTR VARIANTs, the search terms
  // in the order the text numbers them. E_FAIL when the text holds no search.
  virtual HRESULT ParseSearchText(const char16_t* text, int* queryId, char** where, SAFEARRAY** values) = 0;

protected:
  ~IKestruneParser() = default;
};
