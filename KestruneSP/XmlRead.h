#pragma once
// Reading the package's XML: attribute names compared without regard to
// case, element text gathered from every descendant, decimal numbers read
// the way the description file writes them.
#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace kestrunesp {

// Loads UTF-8 XML text; false (document emptied) when it does not parse.
bool LoadXml(pugi::xml_document& document, std::string_view utf8);

// The value of the attribute whose name matches without regard to case;
// empty when it is missing (an empty value counts as missing).
std::u16string AttributeText(const pugi::xml_node& node, std::string_view name);

int AttributeCount(const pugi::xml_node& node);

// All text of the element's descendants, in document order.
std::u16string ElementText(const pugi::xml_node& node);

// Leading blanks and a sign are allowed; reading stops at the first
// character that is not a digit. 0 when there is no digit.
int ParseLeadingInt(std::u16string_view text);

}  // namespace kestrunesp
