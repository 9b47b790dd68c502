#pragma once
// The exception a failed HRESULT is raised as, where Windows code calls
// AtlThrow: callers catch plat::HResultError and read its code.
#include <stdexcept>

#include "platform/hresult.h"

namespace plat {
class HResultError : public std::runtime_error {
public:
  explicit HResultError(HRESULT hr) : std::runtime_error("HRESULT failure"), m_hr(hr) {}
  HRESULT code() const { return m_hr; }

private:
  HRESULT m_hr;
};
}  // namespace plat

[[noreturn]] inline void AtlThrow(HRESULT hr) { throw plat::HResultError(hr); }
