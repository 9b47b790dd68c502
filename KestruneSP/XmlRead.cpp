/*
 * Reads XML through pugixml, which works in UTF-8, and hands text out as UTF-16. Missing
 * attributes and unreadable numbers come back as empty text and 0 instead of errors, so callers
 * can chain AttributeText into ParseLeadingInt without checks.
 */
#include "XmlRead.h"

#include <charconv>
#include <string>

#include "platform/text.h"

namespace kestrunesp {

bool LoadXml(pugi::xml_document& document, std::string_view utf8) {
  const pugi::xml_parse_result parsed =
      document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
  if (parsed) return true;
  // After an error pugixml can keep the part of the tree it had already built; the reset discards
  // it.
  document.reset();
  return false;
}

std::u16string AttributeText(const pugi::xml_node& node, std::string_view name) {
  const std::u16string wanted = plat::Utf8ToUtf16(name);
  // pugixml's own lookup by name is case-sensitive, hence the scan. The first match wins.
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (plat::EqualsNoCaseAscii(plat::Utf8ToUtf16(attribute.name()), wanted))
      return plat::Utf8ToUtf16(attribute.value());
  }
  return {};
}

int AttributeCount(const pugi::xml_node& node) {
  int count = 0;
  for ([[maybe_unused]] const pugi::xml_attribute& attribute : node.attributes()) ++count;
  return count;
}

namespace {
void AppendText(const pugi::xml_node& node, std::string& text) {
  // Comments and other node types add nothing; nested elements are entered where they occur, which
  // keeps document order.
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
      text += child.value();
    else if (child.type() == pugi::node_element)
      AppendText(child, text);
  }
}
}  // namespace

std::u16string ElementText(const pugi::xml_node& node) {
  std::string text;
  AppendText(node, text);
  return plat::Utf8ToUtf16(text);
}

int ParseLeadingInt(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  std::string digits;
  if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) digits += static_cast<char>(text[at++]);
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') digits += static_cast<char>(text[at++]);
  // from_chars accepts a minus sign but no plus sign.
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  int value = 0;
  // "-12px" arrives here as "-12" and gives -12. A number too large for int, such as 99999999999,
  // leaves `value` at 0.
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

}  // namespace kestrunesp
