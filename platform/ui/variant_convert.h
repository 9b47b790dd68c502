#pragma once
// VariantChangeType for the conversions the controls make (flags 0): between
// the numeric types, booleans and dates, and from and to text under the
// default QLocale (decimal separator, short date and time formats).
#include "platform/variant.h"

// Converts `source` to type `vt` into `target` (which may be `source`); on
// failure `target` is left as it was and the error is answered
// (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_BADVARTYPE).
HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, WORD flags, VARTYPE vt);
