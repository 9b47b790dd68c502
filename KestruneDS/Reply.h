#pragma once
// Reply messages of the data server and the MIME types of plain paths.
#include <string>
#include <string_view>

namespace kestruneds {

// "Content-Length: n\nContent-Type: type\n\n" and the body; empty when the
// body is empty (an empty body is never answered).
std::string MakeReply(std::string_view mimeType, std::string_view body);

// The MIME type of a plain path by the text after its first "." (compared
// without regard to case); empty when there is none.
std::string_view MimeTypeOfPath(std::string_view path);

}  // namespace kestruneds
