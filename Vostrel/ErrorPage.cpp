/*
 * Loads the page from the Qt resources and fills its two slots from left to right, escaping each
 * text before it goes in; if the resource cannot be opened, the result is an empty string.
 */
#include "ErrorPage.h"

#include <QFile>

namespace vostrel {
namespace {

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Replaces the first "%s" at or after `from`; answers the position after the insert.
std::size_t ReplaceSlot(std::string* page, std::size_t from, const std::string& text) {
  const std::size_t slot = page->find("%s", from);
  // With no slot left, the end of the page is returned, so a following search finds nothing
  // either.
  if (slot == std::string::npos) return page->size();
  page->replace(slot, 2, text);
  return slot + text.size();
}

}  // namespace

std::string ErrorPage(std::string_view errorDetails, std::string_view actionDetails) {
  QFile file(QStringLiteral(":/vostrel/error-no-server.html"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  std::string page = file.readAll().toStdString();
  // The second search starts behind the inserted text, so a "%s" inside errorDetails stays as
  // text.
  const std::size_t next = ReplaceSlot(&page, 0, Escaped(errorDetails));
  ReplaceSlot(&page, next, Escaped(actionDetails));
  return page;
}

}  // namespace vostrel
