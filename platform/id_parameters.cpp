/*
 * Fills a zero-based VARIANT vector in the order of the ids, writing its elements in place between
 * access and unaccess; the caller owns the result.
 */
#include "platform/id_parameters.h"

SAFEARRAY* IdParameters(std::span<const std::int64_t> ids) {
  SAFEARRAY* parameters = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(ids.size()));
  if (!parameters) return nullptr;
  VARIANT* values = nullptr;
  SafeArrayAccessData(parameters, reinterpret_cast<void**>(&values));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    values[i].vt = VT_I8;
    values[i].llVal = ids[i];
  }
  SafeArrayUnaccessData(parameters);
  return parameters;
}
