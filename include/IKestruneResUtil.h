#pragma once
// The page-resource provider: the style sheets, scripts, pictures and pages
// of the resource library that the web views load by "res/" paths, and the
// library's start page with its figures filled in. Created for one request
// with QuorCreateInstance("KestruneSP", "IKestruneResUtil").
#include "QuorCom.h"

// GetPage modes.
constexpr int RESPAGE_PLAIN = 0;
constexpr int RESPAGE_STARTPAGE = 1;  // fills the start-page variables

class IKestruneResUtil : public IRoot {
public:
  // The resource named by `path` (cut at "?"): ".htm", ".js" and ".css" name
  // HTML resources, ".png" PNG resources, anything else type 2110. S_OK with
  // a CoTaskMemAlloc copy that the caller frees; E_FAIL, outputs untouched,
  // for a null path or a missing or empty resource.
  virtual HRESULT GetResource(const char16_t* path, BYTE** data, int* size) = 0;
  // The HTML resource `name` as NUL-terminated 8-bit text in CoTaskMemAlloc
  // memory that the caller frees; E_FAIL when it is missing or empty.
  virtual HRESULT GetPage(const char16_t* name, int mode, char** text) = 0;

protected:
  ~IKestruneResUtil() = default;
};
