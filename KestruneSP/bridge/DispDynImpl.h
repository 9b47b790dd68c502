#pragma once
// IDispDynImpl: IDispatch over a static table of methods of an owner class.
// Each table row names a method, its dispatch id (-1: its 1-based position),
// its call kind, result and parameter types, and a thunk that calls the
// owner's member with the converted arguments. The table ends with a row
// without a thunk.
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "IKestruneExternalDispatch.h"
#include "platform/ui/variant_convert.h"

namespace kestrunesp {

template <class T>
struct DispEntry {
  const char16_t* name;
  DISPID id;
  WORD kind;
  VARTYPE resultType;
  UINT paramCount;
  const VARTYPE* paramTypes;
  // Calls the member with arguments in parameter order, already converted.
  void (*call)(T* owner, VARIANT* args, VARIANT* result);
};

// The variant type of a member's parameter or result.
template <class V>
constexpr VARTYPE kVarType = VT_EMPTY;
template <>
inline constexpr VARTYPE kVarType<LONG> = VT_I4;
template <>
inline constexpr VARTYPE kVarType<VARIANT_BOOL> = VT_BOOL;
template <>
inline constexpr VARTYPE kVarType<BSTR> = VT_BSTR;

template <class V>
V ValueOf(const VARIANT& v) {
  if constexpr (std::is_same_v<V, LONG>) return v.lVal;
  else if constexpr (std::is_same_v<V, VARIANT_BOOL>) return v.boolVal;
  else return v.bstrVal;
}

template <class V>
void Store(VARIANT* target, V value) {
  target->vt = kVarType<V>;
  if constexpr (std::is_same_v<V, LONG>) target->lVal = value;
  else if constexpr (std::is_same_v<V, VARIANT_BOOL>) target->boolVal = value;
  else target->bstrVal = value;
}

template <auto Member>
struct DispMember;

template <class T, class R, class... A, R (T::*Member)(A...)>
struct DispMember<Member> {
  static constexpr std::array<VARTYPE, sizeof...(A)> kParamTypes{kVarType<A>...};

  static void Call(T* owner, VARIANT* args, VARIANT* result) { CallWith(owner, args, result, std::index_sequence_for<A...>{}); }

  template <std::size_t... I>
  static void CallWith(T* owner, [[maybe_unused]] VARIANT* args, [[maybe_unused]] VARIANT* result,
                       std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) (owner->*Member)(ValueOf<A>(args[I])...);
    else Store(result, (owner->*Member)(ValueOf<A>(args[I])...));
  }
};

template <auto Member, class T, class R, class... A>
constexpr DispEntry<T> MakeDispMethod(const char16_t* name, DISPID id, R (T::*)(A...)) {
  return {name, id, DISPATCH_METHOD, kVarType<R>, static_cast<UINT>(sizeof...(A)),
          DispMember<Member>::kParamTypes.data(), &DispMember<Member>::Call};
}

// A method row for `Member`, its types taken from the member's signature.
template <auto Member>
constexpr auto DispMethod(const char16_t* name, DISPID id) {
  return MakeDispMethod<Member>(name, id, Member);
}

// The dispatch sub-object of an owner T whose static Table() answers the
// rows. It counts no references: it lives as long as its owner.
template <class T>
class IDispDynImpl : public IDispatch {
public:
  explicit IDispDynImpl(T* owner) : m_owner(owner) {}

  HRESULT QueryInterface(const char16_t* name, void** object) override {
    if (!object) return E_POINTER;
    const std::u16string_view wanted = name ? name : u"";
    if (wanted.empty() || wanted == u"IUnknown" || wanted == u"IDispatch") {
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }

  HRESULT GetIDsOfNames(const char16_t*, const char16_t** names, UINT count, LCID, DISPID* ids) override {
    if (count > 0 && (!names || !ids)) return E_POINTER;
    HRESULT hr = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = DISPID_UNKNOWN;
      const DispEntry<T>* rows = T::Table();
      for (int row = 0; names[i] && rows[row].call; ++row) {
        if (plat::EqualsNoCaseAscii(rows[row].name, names[i])) {
          ids[i] = IdOf(rows, row);
          break;
        }
      }
      if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
  }

  HRESULT Invoke(DISPID id, const char16_t*, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    if (!params) return E_POINTER;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (params->cNamedArgs > 0 && !put) return DISP_E_NONAMEDARGS;
    const DispEntry<T>* rows = T::Table();
    int found = -1;
    for (int row = 0; rows[row].call && found < 0; ++row)
      if (IdOf(rows, row) == id) found = row;
    if (found < 0) return DISP_E_MEMBERNOTFOUND;
    if (put && rows[found + 1].call && rows[found + 1].id == DISPID_PROPERTYPUT) ++found;
    const DispEntry<T>& entry = rows[found];
    if (params->cArgs != entry.paramCount) return DISP_E_BADPARAMCOUNT;
    if (entry.paramCount > 0 && !params->rgvarg) return E_POINTER;

    std::array<plat::VariantHolder, 8> args;
    if (entry.paramCount > args.size()) return DISP_E_BADPARAMCOUNT;
    for (UINT i = 0; i < entry.paramCount; ++i) {
      // Arguments arrive last first.
      if (FAILED(VariantChangeType(&args[i], &params->rgvarg[entry.paramCount - 1 - i], 0, entry.paramTypes[i])))
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT arguments[8];
    for (UINT i = 0; i < entry.paramCount; ++i) arguments[i] = args[i];
    plat::VariantHolder scratch;
    VARIANT* target = result ? result : &scratch;
    if (result) VariantClear(result);
    entry.call(m_owner, arguments, target);
    return S_OK;
  }

private:
  static DISPID IdOf(const DispEntry<T>* rows, int row) { return rows[row].id == -1 ? row + 1 : rows[row].id; }

  T* m_owner;
};

}  // namespace kestrunesp
