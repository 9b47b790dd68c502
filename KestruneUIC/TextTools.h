#pragma once
// Text helpers of the view controllers: comparisons that ignore case (by
// simple case folding) and compare digit runs by value, splitting and joining
// of line lists, and the component's resource strings.

#include <string>
#include <string_view>
#include <vector>

#include "QuorCom.h"

namespace kestruneuic {

// <0, 0, >0 ignoring case.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
// Like CompareNoCase, but runs of digits compare by their numeric value.
int CompareLogical(std::u16string_view a, std::u16string_view b);

// Every CR LF, then every remaining LF, replaced by " / ".
std::u16string JoinLines(std::u16string_view text);

// The resource library all strings of the component are read from: taken
// from the base library when the first controller is created.
void AdoptResourceModule();
// String `id`, cut to maxLength characters; empty when missing.
std::u16string LoadModuleString(UINT id, int maxLength);

}  // namespace kestruneuic
