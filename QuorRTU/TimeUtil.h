#pragma once
// Calendar dates moved by whole months. Holds no state; made by the factory,
// the caller holds the one reference. Any thread.
#include "ITimeUtil.h"

namespace quorrtu {

class CTimeUtil : public ITimeUtil, public CQuorObjectRoot {
public:
  HRESULT AddMonths(SYSTEMTIME* date, int months) override;
  HRESULT SubtractMonths(SYSTEMTIME* date, int months) override;
};

}  // namespace quorrtu
