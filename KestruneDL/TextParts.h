#pragma once
// Splitting resource texts into their "|"-separated parts.
#include <string>
#include <vector>

#include "IStringUtil.h"
#include "QuorPtr.h"
#include "platform/format.h"

namespace kestrunedl {

// The parts of `text` as IStringUtil::Split gives them (empty parts dropped);
// false when the split yields no array.
bool SplitText(IStringUtil* util, const char16_t* text, const char16_t* separator,
               std::vector<std::u16string>* parts);

// Part `index`, or the empty text when there is no such part.
const std::u16string& PartOrEmpty(const std::vector<std::u16string>& parts, std::size_t index);

// The format filled with the arguments; empty when they do not match it.
template <class... Args>
std::u16string FormatOrEmpty(std::u16string_view format, const Args&... args) {
  std::u16string text;
  plat::Format(text, format, args...);
  return text;
}

// A date in the user's short date format (IStringUtil::FormatDate), at most
// 259 characters; empty for the date 0 or a failed formatting.
std::u16string ShortDate(IStringUtil* util, DATE date);

// Creates a string utility object ("IStringUtil" from "QuorRTU"); null when
// it cannot be had.
quor::RootPtr<IStringUtil> CreateStringUtil();

}  // namespace kestrunedl
