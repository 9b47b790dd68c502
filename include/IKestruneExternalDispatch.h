#pragma once
// The script bridge (module "KestruneSP", interface "IKestruneExternalDispatch",
// published under that name by the main frame): the window.external object
// of the system's own pages.
//
// Pages reach it through a prompt: ShimScript, injected into every frame at
// document creation, gives system documents a window.external whose every
// name becomes `prompt(KESTRUNE_BRIDGE_MARKER + json)`, and answers their
// XHR and fetch POSTs to system URLs the same way. The views hand each prompt
// to HandlePrompt with the origin the engine reports.
#include "QuorCom.h"
#include "platform/variant.h"

// Dispatch ids and calls, with the platform's values.
using DISPID = LONG;
using LCID = DWORD;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 1;
constexpr WORD DISPATCH_PROPERTYGET = 2;
constexpr WORD DISPATCH_PROPERTYPUT = 4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 8;

// The arguments of one call, last argument first.
struct DISPPARAMS {
  VARIANT* rgvarg;
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
};
struct EXCEPINFO;

// An object whose methods are called by name. Interface names stand for the
// interface ids: "" (the null id), "IUnknown" and "IDispatch".
class IDispatch : public IRoot {
public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const char16_t* interfaceId, const char16_t** names, UINT count, LCID locale,
                                DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const char16_t* interfaceId, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* result, EXCEPINFO* exception, UINT* argumentError) = 0;

protected:
  ~IDispatch() = default;
};

// The text in front of every bridge call's JSON in a prompt.
#define KESTRUNE_BRIDGE_MARKER u"\u2063kestrune-bridge\u2063"

class IKestruneExternalDispatch : public IRoot {
public:
  // The dispatch sub-object (not reference counted; lives with the bridge). S_OK.
  virtual HRESULT GetDispatch(IDispatch** dispatch) = 0;
  // One prompt of a page. S_FALSE, `answer` untouched, when the text does not
  // begin with the marker (an ordinary prompt). E_ACCESSDENIED, nothing done,
  // unless `origin` has the scheme "kestrune" and the data-server host.
  // Otherwise S_OK and `answer` is the JSON the shim reads: {"result": value},
  // {"error": code, "message": text}, or for an update {"status": 200,
  // "type": mime type, "text": reply}.
  virtual HRESULT HandlePrompt(const char16_t* origin, const char16_t* text, BSTR* answer) = 0;
  // The page script that offers the bridge; the caller frees it.
  virtual HRESULT ShimScript(BSTR* script) = 0;

protected:
  ~IKestruneExternalDispatch() = default;
};
