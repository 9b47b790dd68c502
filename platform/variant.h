#pragma once
// VARIANT and SAFEARRAY with the tags and ownership rules components rely on.
// Only one-dimensional arrays exist in this system.
#include <cstdint>

#include "platform/bstr.h"

using VARTYPE = std::uint16_t;
using DATE = double;
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  std::uint16_t cDims;
  std::uint16_t fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
  VARTYPE vt;  // element type of the array
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1, wReserved2, wReserved3;
  union {
    std::int64_t llVal;
    std::uint64_t ullVal;
    LONG lVal;
    ULONG ulVal;
    std::int16_t iVal;
    std::uint16_t uiVal;
    std::int8_t cVal;
    BYTE bVal;
    int intVal;
    unsigned int uintVal;
    float fltVal;
    double dblVal;
    DATE date;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    SAFEARRAY* parray;
    void* byref;
  };
};
static_assert(sizeof(VARIANT) == 16);

void VariantInit(VARIANT* v);
// Frees what the variant owns (its text or array) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Deep copy: texts and arrays are duplicated. The target is cleared first.
HRESULT VariantCopy(VARIANT* target, const VARIANT* source);

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the array and every element it owns; refused while the data is accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
// Copies the element out: a new BSTR, a deep-copied VARIANT, or the plain value.
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, void* value);
// Copies a value in: for VT_BSTR `value` is the BSTR itself, for VT_VARIANT a
// VARIANT*, for plain types a pointer to the value. The old element is freed.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, void* value);
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
// Changes the element count, keeping existing elements; new ones are zeroed.
HRESULT SafeArrayRedim(SAFEARRAY* array, const SAFEARRAYBOUND* bound);

namespace plat {
// Owns one SAFEARRAY and destroys it when it goes out of scope.
class SafeArrayHolder {
public:
  SafeArrayHolder() = default;
  explicit SafeArrayHolder(SAFEARRAY* array) : array_(array) {}
  SafeArrayHolder(const SafeArrayHolder&) = delete;
  SafeArrayHolder& operator=(const SafeArrayHolder&) = delete;
  ~SafeArrayHolder() { if (array_) SafeArrayDestroy(array_); }
  SAFEARRAY* get() const { return array_; }
  SAFEARRAY* release() { SAFEARRAY* a = array_; array_ = nullptr; return a; }
private:
  SAFEARRAY* array_ = nullptr;
};

// Owns one VARIANT and clears it when it goes out of scope.
struct VariantHolder : VARIANT {
  VariantHolder() { VariantInit(this); }
  VariantHolder(const VariantHolder&) = delete;
  VariantHolder& operator=(const VariantHolder&) = delete;
  ~VariantHolder() { VariantClear(this); }
};
}  // namespace plat
