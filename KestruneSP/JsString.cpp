/*
 * Walks UTF-8 text byte by byte and swaps the characters that could end a quoted JavaScript string
 * or open markup for escapes, copying the others unchanged.
 */
#include "JsString.h"

namespace kestrunesp {

std::string JsStringContent(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\'': out += "\\'"; break;
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      case '&': out += "\\x26"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default:
        // U+2028 and U+2029 end a line inside a script: E2 80 A8 and E2 80 A9.
        if (text.substr(i, 2) == "\xE2\x80" && i + 2 < text.size() &&
            (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
          out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
          // The loop's own increment passes the third byte, so E2 80 A8 gives one escape.
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace kestrunesp
