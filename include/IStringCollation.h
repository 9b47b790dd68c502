#pragma once
// Sort names: "John Smith" becomes "Smith, John" and "The Long Road" becomes
// "Long Road, The". Created with QuorCreateInstance("QuorRTU", "IStringCollation").
#include "QuorCom.h"
#include "platform/bstr.h"

// Flag bits of both operations (the option value is passed whole).
enum COLLATE : int {
  COLLATE_PERSONNAME = 1,  // invert person names
  COLLATE_ARTICLE = 2,     // move leading articles behind
};

class IStringCollation : public IRoot {
public:
  // Line by line; S_OK when at least one line was converted, else E_FAIL with
  // `sortName` untouched.
  virtual HRESULT GetPersonSortName(const char16_t* text, BSTR* sortName, int flags) = 0;
  virtual HRESULT GetTitleSortName(const char16_t* text, BSTR* sortName, int flags) = 0;
};
