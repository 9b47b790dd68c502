#pragma once
#include "ITimeUtil.h"

namespace quorrtu {

class CTimeUtil : public ITimeUtil, public CQuorObjectRoot {
public:
  HRESULT AddMonths(SYSTEMTIME* date, int months) override;
  HRESULT SubtractMonths(SYSTEMTIME* date, int months) override;
};

}  // namespace quorrtu
