// The XML bodies of update requests.
#include <charconv>
#include <pugixml.hpp>

#include "DSRequest.h"
#include "platform/text.h"

namespace kestruneds {
namespace {

constexpr FieldId kFirstUpdateField = KFIELD_ID;
// Both bounds are accepted. The range goes beyond the last field an update writes, so such a field
// still reaches ReadFieldValues and is reported as refused instead of vanishing.
constexpr FieldId kLastUpdateField = 0x10000058;

bool Load(pugi::xml_document* document, std::string_view body) {
  // parse_default drops text nodes of white space only, so a field holding just blanks reads as
  // empty.
  return document->load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8);
}

// All text below the element, as a DOM's text property gives it.
std::string ElementText(pugi::xml_node element) {
  std::string text;
  for (const pugi::xpath_node& node : element.select_nodes(".//text()")) text += node.node().value();
  return text;
}

// CR LF and lone LF alike become CR LF.
std::u16string UniformLineEnds(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The CR of a pair is skipped and written again with its LF, so a pair is not doubled. A CR
    // without LF is kept as it is.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (text[i] == u'\n') out += u'\r';
    out += text[i];
  }
  return out;
}

// The field id of an attribute text "x" followed by hexadecimal digits, read
// as "0" + text would be; 0 when it holds no hexadecimal number.
FieldId FieldIdOf(std::string_view text) {
  std::string number = "0" + std::string(text);
  std::string_view digits = number;
  // "x10000006" becomes "0x10000006" and loses its first two characters; "10" becomes "010" and is
  // read as hexadecimal 10.
  if (digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X')) digits.remove_prefix(2);
  FieldId id = 0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), id, 16).ec != std::errc()) return 0;
  return id;
}

// Empty parts are dropped, but a part without a number, or with one too large, counts as 0:
// "3,,a,5" gives 3, 0 and 5.
std::vector<std::int64_t> IdList(std::string_view text) {
  std::vector<std::int64_t> ids;
  for (const std::string& part : plat::Split(text, ",", plat::EmptyParts::Drop)) {
    std::int64_t id = 0;
    std::from_chars(part.data(), part.data() + part.size(), id);
    ids.push_back(id);
  }
  return ids;
}

}  // namespace

// Gathers the record ids and field values of all items into one set: when a field id occurs twice,
// the later value replaces the earlier.
void CDSRequest::ParseUpdateXml(std::string_view body) {
  pugi::xml_document document;
  if (!Load(&document, body)) return;
  for (const pugi::xpath_node& match : document.select_nodes("/kestrunelw/items/item/field")) {
    const pugi::xml_node field = match.node();
    const pugi::xml_attribute attribute = field.first_attribute();
    // The field's only attribute is taken as its id, whatever its name; a field with none or
    // several is skipped.
    if (!attribute || attribute.next_attribute()) continue;
    const std::string value = ElementText(field);
    if (plat::EqualsNoCaseAscii(plat::Utf8ToUtf16(attribute.value()), u"x10000002")) {
      // An empty id field leaves a list read earlier in place.
      if (!value.empty()) m_parsed.recordIds = IdList(value);
      continue;
    }
    const FieldId id = FieldIdOf(attribute.value());
    if (id >= kFirstUpdateField && id <= kLastUpdateField)
      m_parsed.fieldValues[id] = UniformLineEnds(plat::Utf8ToUtf16(value));
  }
}

void CDSRequest::ParseNotesXml(std::string_view body) {
  pugi::xml_document document;
  if (!Load(&document, body)) return;
  const pugi::xml_node notes = document.select_node("/notes").node();
  if (!notes) return;
  const std::string text = ElementText(notes);
  // Empty notes add no entry, and UpdateNotes then sets no text. Line ends are not made uniform
  // here, unlike those of item fields.
  if (!text.empty()) m_parsed.fieldValues[KFIELD_NOTES] = plat::Utf8ToUtf16(text);
}

}  // namespace kestruneds
