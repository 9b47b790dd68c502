/*
 * Picks the item with the highest version out of the feed's XML. Items without a readable version
 * or a valid, absolute package address are passed over, so one bad entry does not spoil the rest;
 * `error` is set just when nothing is returned.
 */
#include "Appcast.h"

#include <pugixml.hpp>

#include "UpdateInfo.h"

namespace quorzad {
namespace {

QUrl UrlOf(const char* text) { return QUrl(QString::fromUtf8(text), QUrl::StrictMode); }

}  // namespace

std::optional<FeedItem> ParseAppcast(const std::string& xml, std::string& error) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size())) {
    error = "The update feed is not an XML document.";
    return std::nullopt;
  }
  std::optional<FeedItem> newest;
  std::vector<std::uint32_t> newestVersion;
  for (const pugi::xpath_node& node : document.select_nodes("/rss/channel/item/enclosure")) {
    const pugi::xml_node enclosure = node.node();
    const auto version = ParseVersion(enclosure.attribute("version").value());
    const QUrl package = UrlOf(enclosure.attribute("url").value());
    if (!version || !package.isValid() || package.isRelative()) continue;
    // An item must be strictly newer to replace the one held, so of two items with equal versions
    // the first in the feed wins.
    if (newest && CompareVersions(*version, newestVersion) <= 0) continue;
    const pugi::xml_attribute signature = enclosure.attribute("signature");
    newest = FeedItem{enclosure.attribute("version").value(), package,
                      signature ? UrlOf(signature.value()) : UrlOf((package.toString() + ".sig").toUtf8().constData())};
    newestVersion = *version;
  }
  if (!newest) error = "The update feed names no package.";
  return newest;
}

}  // namespace quorzad
