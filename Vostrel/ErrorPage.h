#pragma once
// The handler's own page for a request that brought no body.
#include <string>
#include <string_view>

namespace vostrel {

// The page compiled into the module with `errorDetails` in its first "%s" and
// `actionDetails` in its second, each with &, <, > and " written as entities.
// The texts are inserted by replacement, never used as a format.
std::string ErrorPage(std::string_view errorDetails, std::string_view actionDetails);

}  // namespace vostrel
