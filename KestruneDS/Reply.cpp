/*
 * Builds the data server's reply text, a two-line header, a blank line and the body, and finds the
 * MIME type that belongs in it from a path's extension.
 */
#include "Reply.h"

#include <utility>

#include "platform/text.h"

namespace kestruneds {
namespace {

constexpr std::pair<std::string_view, std::string_view> kMimeTypes[] = {
    {"gif", "image/gif"}, {"js", "text/javascript"}, {"jpg", "image/jpg"},
    {"png", "image/png"}, {"css", "text/css"},       {"htm", "text/html"},
    {"html", "text/html"}, {"bmp", "image/bmp"},      {"xml", "text/xml"},
    {"swf", "application/x-shockwave-flash"}};

}  // namespace

std::string MakeReply(std::string_view mimeType, std::string_view body) {
  if (body.empty()) return {};
  std::string reply = "Content-Length: " + std::to_string(body.size()) + "\nContent-Type: ";
  reply += mimeType;
  reply += "\n\n";
  reply += body;
  return reply;
}

std::string_view MimeTypeOfPath(std::string_view path) {
  // The first dot decides: "img/logo.PNG" gives "PNG" and so image/png, while "a.min.js" gives
  // "min.js", which is not in the table, and the answer is empty.
  const std::size_t dot = path.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view extension = path.substr(dot + 1);
  for (const auto& [name, type] : kMimeTypes)
    if (plat::EqualsNoCaseAscii(extension, name)) return type;
  return {};
}

}  // namespace kestruneds
