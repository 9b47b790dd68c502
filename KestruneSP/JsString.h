#pragma once
// Library text put into a page goes inside JavaScript string literals.
#include <string>
#include <string_view>

namespace kestrunesp {

// `text` (UTF-8) as the content of a quoted JavaScript string: backslash,
// quotes, "<", ">", "&", CR, LF, U+2028 and U+2029 become escapes, so no text
// can end the string, the script element or start markup.
std::string JsStringContent(std::string_view text);

}  // namespace kestrunesp
