#pragma once
// Text helpers of the view controllers: joining of line lists and the
// component's resource strings. Texts compare with StrCmpIW and
// StrCmpLogicalW of the compatibility layer.
#include <string>
#include <string_view>
#include <vector>

#include "QuorCom.h"
#include "platform/strcmp.h"

namespace kestruneuic {

// Every CR LF, then every remaining LF, replaced by " / ".
std::u16string JoinLines(std::u16string_view text);

// The resource library all strings of the component are read from: taken
// from the base library when the first controller is created.
void AdoptResourceModule();
// String `id`, cut to maxLength characters; empty when missing.
std::u16string LoadModuleString(UINT id, int maxLength);

}  // namespace kestruneuic
