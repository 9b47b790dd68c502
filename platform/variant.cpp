/*
 * Manages the memory behind variants and one-dimensional arrays. The two call each other: clearing
 * a variant destroys its array, destroying an array clears its variant elements, and copying goes
 * down the same way, so nested values are freed and duplicated too. Reading or writing one element
 * goes through ElementAt for the bounds check, and the lock count raised by SafeArrayAccessData
 * bars destroying or resizing until it is back at zero.
 */
#include "platform/variant.h"

#include <cstdlib>
#include <cstring>

namespace {

// Size 0 marks a type that cannot be an array element; SafeArrayCreateVector refuses it.
std::size_t ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: return 1;
    case VT_I2: case VT_UI2: case VT_BOOL: return 2;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: return 4;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
  }
}

bool IsVector(const SAFEARRAY* a) { return a && a->cDims == 1; }

void* ElementAt(SAFEARRAY* a, const LONG* index, HRESULT* hr) {
  if (!IsVector(a) || !index) { *hr = E_INVALIDARG; return nullptr; }
  // Widened to 64 bits so that the subtraction cannot overflow. With lower bound 1 and 3 elements,
  // index 3 gives offset 2 and index 4 is out of range.
  const std::int64_t offset = static_cast<std::int64_t>(*index) - a->rgsabound[0].lLbound;
  if (offset < 0 || offset >= static_cast<std::int64_t>(a->rgsabound[0].cElements)) {
    *hr = DISP_E_BADINDEX;
    return nullptr;
  }
  *hr = S_OK;
  return static_cast<char*>(a->pvData) + offset * a->cbElements;
}

// The range is half open: shrinking from 5 elements to 3 passes 3 and 5 and frees elements 3 and
// 4.
void FreeElements(SAFEARRAY* a, ULONG from, ULONG to) {
  for (ULONG i = from; i < to; ++i) {
    void* p = static_cast<char*>(a->pvData) + static_cast<std::size_t>(i) * a->cbElements;
    if (a->vt == VT_BSTR) SysFreeString(*static_cast<BSTR*>(p));
    else if (a->vt == VT_VARIANT) VariantClear(static_cast<VARIANT*>(p));
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof(VARIANT));
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  // A by-reference variant does not own what it points to, so it is reset without freeing.
  if (!(v->vt & VT_BYREF)) {
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    else if ((v->vt & VT_ARRAY) && v->parray) {
      HRESULT hr = SafeArrayDestroy(v->parray);
      if (FAILED(hr)) return hr;
    }
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (target == source) return S_OK;
  VARIANT copy;
  // The duplicate is finished before the target is touched, so a failed allocation leaves the
  // target as it was. Until its pointer is replaced below, `copy` merely borrows the source's text
  // or array and must not be cleared.
  std::memcpy(&copy, source, sizeof(VARIANT));
  if (!(source->vt & VT_BYREF)) {
    if (source->vt == VT_BSTR && source->bstrVal) {
      copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source->vt & VT_ARRAY) && source->parray) {
      HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    }
  }
  HRESULT hr = VariantClear(target);
  if (FAILED(hr)) {
    VariantClear(&copy);
    return hr;
  }
  std::memcpy(target, &copy, sizeof(VARIANT));
  return S_OK;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count) {
  const std::size_t size = ElementSize(vt);
  // Dividing avoids an overflow in count * size; for VT_I4 the limit is 2147483647 / 4 = 536870911
  // elements.
  if (size == 0 || count > 0x7FFFFFFFu / size) return nullptr;
  auto* a = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (!a) return nullptr;
  // Zeroed memory makes each new element a null text, VT_EMPTY or 0. One element is allocated even
  // for a count of 0, so null can only mean failure.
  a->pvData = std::calloc(count ? count : 1, size);
  if (!a->pvData) {
    std::free(a);
    return nullptr;
  }
  a->cDims = 1;
  a->cbElements = static_cast<ULONG>(size);
  a->rgsabound[0] = {count, lowerBound};
  a->vt = vt;
  return a;
}

HRESULT SafeArrayDestroy(SAFEARRAY* a) {
  if (!a) return S_OK;
  if (a->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  FreeElements(a, 0, a->rgsabound[0].cElements);
  std::free(a->pvData);
  std::free(a);
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* a, void** data) {
  if (!a || !data) return E_INVALIDARG;
  ++a->cLocks;
  *data = a->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* a) {
  if (!a) return E_INVALIDARG;
  if (a->cLocks == 0) return E_UNEXPECTED;
  --a->cLocks;
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* a, UINT dim, LONG* bound) {
  if (!IsVector(a) || !bound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = a->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* a, UINT dim, LONG* bound) {
  if (!IsVector(a) || !bound) return E_INVALIDARG;
  if (dim != 1) return DISP_E_BADINDEX;
  *bound = static_cast<LONG>(a->rgsabound[0].lLbound + static_cast<std::int64_t>(a->rgsabound[0].cElements) - 1);
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* a, VARTYPE* vt) {
  if (!a || !vt) return E_INVALIDARG;
  *vt = a->vt;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* a) { return a ? a->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* a) { return a ? a->cbElements : 0; }

// The old content of `value` is overwritten without being freed; the caller owns the copy it
// receives.
HRESULT SafeArrayGetElement(SAFEARRAY* a, const LONG* index, void* value) {
  HRESULT hr;
  void* p = ElementAt(a, index, &hr);
  if (!p) return hr;
  if (!value) return E_INVALIDARG;
  if (a->vt == VT_BSTR) {
    BSTR src = *static_cast<BSTR*>(p);
    BSTR copy = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
    if (src && !copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(value) = copy;
  } else if (a->vt == VT_VARIANT) {
    auto* out = static_cast<VARIANT*>(value);
    VariantInit(out);
    return VariantCopy(out, static_cast<VARIANT*>(p));
  } else {
    std::memcpy(value, p, a->cbElements);
  }
  return S_OK;
}

HRESULT SafeArrayPutElement(SAFEARRAY* a, const LONG* index, void* value) {
  HRESULT hr;
  void* p = ElementAt(a, index, &hr);
  if (!p) return hr;
  if (a->vt == VT_BSTR) {
    auto src = static_cast<BSTR>(value);
    // Copied before the old text is freed, so a failure keeps the old element and an element can
    // be stored over itself. A null text is stored as null.
    BSTR copy = src ? SysAllocStringLen(src, SysStringLen(src)) : nullptr;
    if (src && !copy) return E_OUTOFMEMORY;
    SysFreeString(*static_cast<BSTR*>(p));
    *static_cast<BSTR*>(p) = copy;
  } else if (a->vt == VT_VARIANT) {
    if (!value) return E_INVALIDARG;
    return VariantCopy(static_cast<VARIANT*>(p), static_cast<VARIANT*>(value));
  } else {
    if (!value) return E_INVALIDARG;
    std::memcpy(p, value, a->cbElements);
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
  if (!IsVector(source) || !copy) return E_INVALIDARG;
  // The copy starts out zeroed, so SafeArrayPutElement finds nothing old to free, and a
  // half-filled copy can be destroyed on failure.
  SAFEARRAY* out = SafeArrayCreateVector(source->vt, source->rgsabound[0].lLbound, source->rgsabound[0].cElements);
  if (!out) return E_OUTOFMEMORY;
  const LONG lower = source->rgsabound[0].lLbound;
  for (ULONG i = 0; i < source->rgsabound[0].cElements; ++i) {
    const LONG index = static_cast<LONG>(lower + static_cast<std::int64_t>(i));
    void* p = static_cast<char*>(source->pvData) + static_cast<std::size_t>(i) * source->cbElements;
    HRESULT hr = SafeArrayPutElement(out, &index, source->vt == VT_BSTR ? *static_cast<BSTR*>(p) : p);
    if (FAILED(hr)) {
      SafeArrayDestroy(out);
      return hr;
    }
  }
  *copy = out;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* a, const SAFEARRAYBOUND* bound) {
  if (!IsVector(a) || !bound) return E_INVALIDARG;
  if (a->cLocks > 0) return DISP_E_ARRAYISLOCKED;
  const ULONG oldCount = a->rgsabound[0].cElements;
  const ULONG newCount = bound->cElements;
  if (newCount > 0x7FFFFFFFu / a->cbElements) return E_OUTOFMEMORY;
  if (newCount < oldCount) FreeElements(a, newCount, oldCount);
  void* data = std::realloc(a->pvData, static_cast<std::size_t>(newCount ? newCount : 1) * a->cbElements);
  if (!data) return E_OUTOFMEMORY;
  // realloc leaves the added bytes undefined; as zeros they are null texts or VT_EMPTY, which can
  // later be freed or overwritten.
  if (newCount > oldCount)
    std::memset(static_cast<char*>(data) + static_cast<std::size_t>(oldCount) * a->cbElements, 0,
                static_cast<std::size_t>(newCount - oldCount) * a->cbElements);
  a->pvData = data;
  // The lower bound changes too: going from 0 to 1, the element once at index 0 is now at index 1.
  a->rgsabound[0] = {newCount, bound->lLbound};
  return S_OK;
}
