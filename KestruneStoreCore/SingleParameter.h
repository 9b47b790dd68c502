#pragma once
// A parameter array of one VARIANT, as the queries by id or category take it.
#include <cstdint>

#include "platform/variant.h"

namespace kstorecore {

// `type` is VT_I8 or VT_INT; the caller owns the array.
inline SAFEARRAY* SingleParameter(VARTYPE type, std::int64_t value) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
  VARIANT parameter;
  VariantInit(&parameter);
  parameter.vt = type;
  if (type == VT_I8) parameter.llVal = value;
  else parameter.intVal = static_cast<std::int32_t>(value);
  const LONG index = 0;
  SafeArrayPutElement(array, &index, &parameter);
  return array;
}

}  // namespace kstorecore
