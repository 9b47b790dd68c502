#pragma once
// The item's links: the labels of the link menu and the rule for opening a
// target taken from library data. Only http and https addresses go to the
// browser and only existing, non-executable local files to the desktop;
// every other target is refused.
#include <QString>

namespace kestrunefrm {

// "http://" targets whole up to 50 characters, else their first 46 and
// "..."; any other target compacted as a path to at most 49 characters.
QString LinkLabel(const QString& target);

enum class LinkOpen { Opened, Missing, Refused };
// Opens the target with the desktop when the rule above allows it.
LinkOpen OpenLinkTarget(const QString& target);

}  // namespace kestrunefrm
