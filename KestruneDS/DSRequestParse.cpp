// Reading a request text into the parsed request.
#include <algorithm>
#include <charconv>

#include "DSRequest.h"
#include "IKestruneSQL.h"
#include "KestrunePseudoUrl.h"
#include "KestruneQueryIds.h"
#include "platform/taskmem.h"
#include "platform/text.h"

namespace kestruneds {
namespace {

// The prefix is compared case-sensitively, unlike the method name and the update's record type.
constexpr std::string_view kPathPrefix = "/" DATA_SERVER_HOST "/";

// The decimal number at the start of `text`; 0 when it has no leading digits.
template <class T>
T LeadingNumber(std::string_view text) {
  T value = 0;
  // A leading minus sign is read, but a blank or a plus sign is not skipped, and reading stops at
  // the first other character: "12abc" gives 12. A number too large for T also gives 0.
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) return 0;
  return value;
}

// The value after the first "name=" anywhere in `rest`, up to the next "&".
std::string_view ParameterValue(std::string_view rest, std::string_view name) {
  const std::string key = std::string(name) + "=";
  const std::size_t at = rest.find(key);
  if (at == std::string_view::npos) return {};
  const std::string_view value = rest.substr(at + key.size());
  return value.substr(0, value.find('&'));
}

// An unknown or missing value matches no name and leaves *target as it was, so the request keeps
// its default.
template <class Enum, std::size_t N>
void SelectByName(std::string_view value, const std::pair<std::string_view, Enum> (&names)[N], Enum* target) {
  for (const auto& [name, id] : names)
    if (value == name) *target = id;
}

constexpr std::pair<std::string_view, DsStyle> kStyles[] = {
    {"currenttheme", DSSTYLE_CURRENTTHEME}, {"virtualshelf", DSSTYLE_VIRTUALSHELF},
    {"virtualshelfcrop", DSSTYLE_VIRTUALSHELFCROP}, {"playmusic", DSSTYLE_PLAYMUSIC},
    {"playvideo", DSSTYLE_PLAYVIDEO}};
constexpr std::pair<std::string_view, DsOutput> kOutputs[] = {
    {"xml", DSOUTPUT_XML}, {"html", DSOUTPUT_HTML}, {"png", DSOUTPUT_PNG}, {"jpg", DSOUTPUT_JPG}};
constexpr std::pair<std::string_view, DsVerb> kVerbs[] = {
    {"retrieve", DSVERB_RETRIEVE}, {"insert", DSVERB_INSERT}, {"update", DSVERB_UPDATE}, {"remove", DSVERB_REMOVE}};

// Each element yields one number, 0 when it holds none, so positions and count stay those of the
// list.
template <class T>
std::vector<T> Numbers(const std::vector<std::string>& elements) {
  std::vector<T> numbers;
  for (const auto& element : elements) numbers.push_back(LeadingNumber<T>(element));
  return numbers;
}

// A rest without parameters, or a file name followed by a query of its own
// ("style.css?v=2"), is a plain path.
bool IsPlainPath(std::string_view rest) {
  // Only the part before the first "?" decides: "style.css?v=2" has the name "style.css" and is a
  // path, "?style=playmusic" has an empty name and is a query, and "records=selected&output=png"
  // has "=" in its name and is a query too.
  const std::string_view name = rest.substr(0, rest.find('?'));
  return rest.find('=') == std::string_view::npos || (!name.empty() && name.find('=') == std::string_view::npos);
}

}  // namespace

// Takes the elements out of "name[a,b]": "id[3,,5]" with the name "id" gives "3", "" and "5". Any
// other form gives an empty list, as "id[]" does, so a caller cannot tell the two apart.
std::vector<std::string> ParseBracketList(std::string_view value, std::string_view name) {
  std::vector<std::string> elements;
  // The size test comes first: with room for the name and both brackets, the index and back()
  // below stay inside the value.
  if (value.size() < name.size() + 2 || value.substr(0, name.size()) != name || value[name.size()] != '[' ||
      value.back() != ']')
    return elements;
  // For "pixel[90,120]" the value has 13 characters and the name 5, so the 6 characters from
  // position 6 remain: "90,120".
  const std::string_view inner = value.substr(name.size() + 1, value.size() - name.size() - 2);
  if (inner.empty()) return elements;
  // Empty parts are kept because position matters: "pixel[,120]" still has two elements, and 120
  // stays the height.
  return plat::Split(inner, ",", plat::EmptyParts::Keep);
}

// Fills m_parsed from the first line and, for an update, from the body. It is reset first, so
// nothing of an earlier text remains, but a false return can leave it partly filled.
bool CDSRequest::Parse(std::string_view text) {
  m_parsed = {};
  text = text.substr(0, text.find('\0'));
  const std::size_t headerEnd = text.find("\n\n");
  if (headerEnd == std::string_view::npos) return false;
  // The header keeps the newline that ends its last line, so the search for the end of the request
  // line finds one even when that is the only line.
  const std::string_view header = text.substr(0, headerEnd + 1);
  const std::string_view body = text.substr(headerEnd + 2);

  const std::size_t space = header.find(' ');
  if (space == std::string_view::npos) return false;
  const std::string_view method = header.substr(0, space);
  if (!plat::EqualsNoCaseAscii(method, "GET") && !plat::EqualsNoCaseAscii(method, "POST")) return false;
  // The path runs to the end of the line; a second space does not end it.
  const std::string_view path = header.substr(space + 1, header.find('\n', space) - space - 1);
  if (path.empty() || path.substr(0, kPathPrefix.size()) != kPathPrefix) return false;

  const std::string_view afterHost = path.substr(kPathPrefix.size());
  const std::size_t slash = afterHost.find('/');
  // The slash after the verb is required even where no parameters follow: "insert/" is accepted,
  // "insert" is not.
  if (slash == std::string_view::npos || slash == 0) return false;
  const std::string_view verb = afterHost.substr(0, slash);
  const std::string_view rest = afterHost.substr(slash + 1);
  const auto known = std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const auto& v) { return v.first == verb; });
  if (known == std::end(kVerbs)) return false;
  m_parsed.verb = known->second;

  switch (m_parsed.verb) {
    case DSVERB_RETRIEVE:
      return ParseRetrieve(rest);
    case DSVERB_UPDATE:
      ParseUpdate(rest, body);
      return true;
    default:
      return true;  // insert and remove take no parameters
  }
}

// Handles two forms that use m_parsed.where differently: for a plain path it holds the file name
// and output becomes DSOUTPUT_FILE, for a query it holds the text made by BuildWhere. Retrieve
// tells them apart by the output.
bool CDSRequest::ParseRetrieve(std::string_view rest) {
  if (IsPlainPath(rest)) {
    if (rest.empty()) return false;
    m_parsed.output = DSOUTPUT_FILE;
    const std::size_t question = rest.find('?');
    m_parsed.where = std::string(rest.substr(0, question));
    return true;
  }
  SelectByName(ParameterValue(rest, "style"), kStyles, &m_parsed.style);
  SelectByName(ParameterValue(rest, "output"), kOutputs, &m_parsed.output);
  // The play styles need neither a record type nor records, so they return before those checks,
  // with where and parameters still empty.
  if (m_parsed.style == DSSTYLE_PLAYMUSIC || m_parsed.style == DSSTYLE_PLAYVIDEO) {
    m_parsed.query = QUERY_ITEMS_WITH_FILELIST;
    return true;
  }
  if (ParameterValue(rest, "recordtype") != "item") return false;

  m_parsed.attachmentIds = Numbers<std::int32_t>(ParseBracketList(ParameterValue(rest, "range"), "attachment"));
  const auto size = Numbers<int>(ParseBracketList(ParameterValue(rest, "size"), "pixel"));
  // One number sets only the width; none, or more than two, leaves both sizes at their defaults.
  if (size.size() == 1 || size.size() == 2) {
    m_parsed.pictureWidth = size[0];
    if (size.size() == 2) m_parsed.pictureHeight = size[1];
  }
  return ParseRecords(ParameterValue(rest, "records"));
}

// Tries the forms in turn: an id list, "importresult", "importresult[n]" and "selected". An empty
// "id[]" falls through to the end and is refused. The output must be parsed before this runs,
// since it chooses the query.
bool CDSRequest::ParseRecords(std::string_view records) {
  if (const auto ids = Numbers<std::int64_t>(ParseBracketList(records, "id")); !ids.empty()) {
    switch (m_parsed.output) {
      case DSOUTPUT_HTML:
        m_parsed.query = QUERY_ITEMS_ATTINFO_WHERE;
        break;
      case DSOUTPUT_JPG:
        m_parsed.query = QUERY_ATTACHMENT;
        break;
      default:
        m_parsed.query = QUERY_ITEMS_ATTACHMENTS_WHERE;
        break;
    }
    // One item with one attachment needs no WHERE text: both ids are bound directly, the item id
    // first as 64 bits, then the attachment id as 32 bits.
    if (m_parsed.output == DSOUTPUT_JPG && ids.size() == 1 && m_parsed.attachmentIds.size() == 1) {
      m_parsed.parameters = {{VT_I8, ids[0]}, {VT_I4, m_parsed.attachmentIds[0]}};
      return true;
    }
    // The item queries join the attachments already (LEFT JOIN): only the grouping follows.
    return BindRecordIds(ids, SQLTAIL_GROUPBY);
  }
  if (records == "importresult") {
    m_parsed.source = DSSOURCE_IMPORTRESULT;
    return true;
  }
  if (const auto index = ParseBracketList(records, "importresult"); !index.empty()) {
    if (index.size() != 1) return false;
    m_parsed.source = DSSOURCE_IMPORTRESULT;
    // Here query holds the index of a record, not a query id: "importresult[2]" stores 2, which
    // RetrieveImportResult passes to GetRecord.
    m_parsed.query = LeadingNumber<int>(index[0]);
    return true;
  }
  if (records == "selected") return ParseSelection();
  return false;
}

// Reports no failure: a body that does not load leaves the ids and field values empty, and it is
// UpdateItems that then declines to write.
void CDSRequest::ParseUpdate(std::string_view rest, std::string_view body) {
  if (plat::EqualsNoCaseAscii(ParameterValue(rest, "recordtype"), "collectionnotes")) {
    m_parsed.source = DSSOURCE_COLLECTIONNOTES;
    ParseNotesXml(body);
    return;
  }
  m_parsed.query = QUERY_ITEMS_ATTACHMENTS_WHERE;
  ParseUpdateXml(body);
  // Without ids the WHERE text stays empty; the update refuses to run then.
  BindRecordIds(m_parsed.recordIds, SQLTAIL_GROUPBY);
}

// BuildWhere is told only how many ids there are; the ids themselves travel as parameters, in the
// order of the list. After a false return the parameters are already added while where is still
// unset.
bool CDSRequest::BindRecordIds(const std::vector<std::int64_t>& ids, int tail) {
  for (const std::int64_t id : ids) m_parsed.parameters.push_back({VT_I8, id});
  if (ids.empty()) return true;
  if (!m_services.sql) return false;
  const int count = static_cast<int>(ids.size());
  char* where = nullptr;
  if (FAILED(m_services.sql->BuildWhere(SQLFILTER_ITEMIDS, tail, &count, 1, nullptr, 0, nullptr, 0, &where)) ||
      !where)
    return false;
  // The text is copied before the block is freed, so m_parsed owns its own string.
  m_parsed.where = where;
  CoTaskMemFree(where);
  return true;
}

}  // namespace kestruneds
