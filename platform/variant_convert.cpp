// VariantChangeType for the conversions the system's script bridge needs.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/variant.h"

namespace {

// A number read from a variant: integers stay exact, the rest is a double.
struct Number {
  bool isInteger = true;
  std::int64_t integer = 0;
  double real = 0;
};

std::u16string_view Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

// Decimal text with an optional sign and fraction; nothing else.
std::optional<Number> ParseNumber(std::u16string_view text) {
  text = Trimmed(text);
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  if (ascii.empty()) return std::nullopt;
  const char* begin = ascii.data();
  const char* end = begin + ascii.size();
  if (*begin == '+') ++begin;
  Number number;
  if (auto [p, ec] = std::from_chars(begin, end, number.integer); ec == std::errc() && p == end) return number;
  number.isInteger = false;
  auto [p, ec] = std::from_chars(begin, end, number.real, std::chars_format::fixed);
  if (ec != std::errc() || p != end || !std::isfinite(number.real)) return std::nullopt;
  return number;
}

// The value behind `v` as a number; nullopt when it is none.
std::optional<Number> NumberOf(const VARIANT& v, VARTYPE type, const void* data) {
  Number n;
  switch (type) {
    case VT_EMPTY: return n;
    case VT_I1: n.integer = *static_cast<const std::int8_t*>(data); return n;
    case VT_UI1: n.integer = *static_cast<const std::uint8_t*>(data); return n;
    case VT_I2: n.integer = *static_cast<const std::int16_t*>(data); return n;
    case VT_UI2: n.integer = *static_cast<const std::uint16_t*>(data); return n;
    case VT_I4: case VT_INT: n.integer = *static_cast<const std::int32_t*>(data); return n;
    case VT_UI4: case VT_UINT: n.integer = *static_cast<const std::uint32_t*>(data); return n;
    case VT_I8: n.integer = *static_cast<const std::int64_t*>(data); return n;
    case VT_BOOL: n.integer = *static_cast<const VARIANT_BOOL*>(data) ? -1 : 0; return n;
    case VT_UI8: {
      const std::uint64_t value = *static_cast<const std::uint64_t*>(data);
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        n.isInteger = false;
        n.real = static_cast<double>(value);
      } else {
        n.integer = static_cast<std::int64_t>(value);
      }
      return n;
    }
    case VT_R4: n.isInteger = false; n.real = *static_cast<const float*>(data); return n;
    case VT_R8: case VT_DATE: n.isInteger = false; n.real = *static_cast<const double*>(data); return n;
    case VT_BSTR: return ParseNumber(plat::BstrView(*static_cast<const BSTR*>(data)));
    default: (void)v; return std::nullopt;
  }
}

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string NumberText(const Number& n) {
  char buffer[64];
  auto result = n.isInteger ? std::to_chars(buffer, buffer + sizeof buffer, n.integer)
                            : std::to_chars(buffer, buffer + sizeof buffer, n.real);
  return Ascii(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

}  // namespace

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD flags, VARTYPE vt) {
  if (!target || !source) return E_INVALIDARG;
  if (vt != VT_I4 && vt != VT_BOOL && vt != VT_BSTR) return DISP_E_BADVARTYPE;
  const bool byRef = (source->vt & VT_BYREF) != 0;
  const VARTYPE type = static_cast<VARTYPE>(source->vt & ~VT_BYREF);
  if (type & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  if (byRef && !source->byref) return E_INVALIDARG;
  if (type == VT_VARIANT) {
    if (!byRef) return DISP_E_BADVARTYPE;
    return VariantChangeType(target, static_cast<const VARIANT*>(source->byref), flags, vt);
  }
  const void* data = byRef ? source->byref : static_cast<const void*>(&source->llVal);

  VARIANT result;
  VariantInit(&result);
  result.vt = vt;
  if (vt == VT_BSTR) {
    std::u16string text;
    if (type == VT_BSTR) text = plat::BstrView(*static_cast<const BSTR*>(data));
    else if (type == VT_BOOL && (flags & VARIANT_ALPHABOOL))
      text = *static_cast<const VARIANT_BOOL*>(data) ? u"True" : u"False";
    else if (auto n = NumberOf(*source, type, data)) text = type == VT_EMPTY ? u"" : NumberText(*n);
    else return DISP_E_TYPEMISMATCH;
    result.bstrVal = plat::AllocBstr(text);
    if (!result.bstrVal) return E_OUTOFMEMORY;
  } else if (vt == VT_BOOL) {
    bool value = false;
    if (type == VT_BSTR) {
      const std::u16string_view text = Trimmed(plat::BstrView(*static_cast<const BSTR*>(data)));
      if (plat::EqualsNoCaseAscii(text, u"true")) value = true;
      else if (plat::EqualsNoCaseAscii(text, u"false")) value = false;
      else if (auto n = ParseNumber(text)) value = n->isInteger ? n->integer != 0 : n->real != 0;
      else return DISP_E_TYPEMISMATCH;
    } else if (auto n = NumberOf(*source, type, data)) {
      value = n->isInteger ? n->integer != 0 : n->real != 0;
    } else {
      return DISP_E_TYPEMISMATCH;
    }
    result.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    const auto n = NumberOf(*source, type, data);
    if (!n) return DISP_E_TYPEMISMATCH;
    double value = n->isInteger ? 0 : std::nearbyint(n->real);  // default rounding: half to even
    if (n->isInteger ? (n->integer < std::numeric_limits<LONG>::min() || n->integer > std::numeric_limits<LONG>::max())
                     : (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()))
      return DISP_E_OVERFLOW;
    result.lVal = n->isInteger ? static_cast<LONG>(n->integer) : static_cast<LONG>(value);
  }
  // Clear the target only now: it may be the source.
  VariantClear(target);
  std::memcpy(target, &result, sizeof(VARIANT));
  return S_OK;
}
