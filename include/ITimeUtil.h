#pragma once
// Moves a calendar date by whole months, normalised through the local
// calendar. Created with QuorCreateInstance("QuorRTU", "ITimeUtil").
#include "QuorCom.h"
#include "platform/oledate.h"

class ITimeUtil : public IRoot {
public:
  // The date is changed in place and set to 00:00:00 local time with its day
  // of week. E_FAIL or E_INVALIDARG, date unchanged, when the moved date
  // cannot be represented.
  virtual HRESULT AddMonths(SYSTEMTIME* date, int months) = 0;
  virtual HRESULT SubtractMonths(SYSTEMTIME* date, int months) = 0;
};
