#pragma once
// The update feed (appcast): RSS 2.0 whose items each carry an enclosure:
//   <item><enclosure url="https://.../Kestrune-1.2.0-linux-x86_64.tar.gz"
//                    version="1.2.0" signature="https://.../...tar.gz.sig"/></item>
// The signature address defaults to the package address with ".sig" added.
// Read by the update installer and by the program's update check.
#include <QUrl>

#include <optional>
#include <string>

namespace quorzad {

struct FeedItem {
  std::string version;
  QUrl package;
  QUrl signature;
};

// The newest item of the appcast; nothing (with the reason) when the document
// has no usable item.
std::optional<FeedItem> ParseAppcast(const std::string& xml, std::string& error);

}  // namespace quorzad
