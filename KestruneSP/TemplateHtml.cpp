/*
 * Fills an HTML template with item records and hands back the finished UTF-8 page. LoadTemplate
 * cuts the text at two markers into head, block and tail; Begin starts the result with the head
 * and its settings; AppendRecord turns one record into field texts; Render expands the block by
 * mode and adds the tail. The calls belong in that order, since Begin clears the records and the
 * result while Render only appends. The head knows only the settings tokens, the block only the
 * field tokens, and the tail is copied as it is.
 */
#include "TemplateHtml.h"

#include <QLocale>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>

#include "IKestruneInfo.h"
#include "KestruneDateText.h"
#include "KestrunePseudoUrl.h"
#include "KestruneRes/ResourceIds.h"
#include "QuorPublished.h"
#include "TemplateText.h"
#include "platform/bstr.h"
#include "platform/diag.h"
#include "platform/resource.h"
#include "platform/text.h"

namespace kestrunesp {

namespace {

constexpr std::string_view kBlockBegin = "<!--Define:ItemBlockBegin-->";
constexpr std::string_view kBlockEnd = "<!--Define:ItemBlockEnd-->";
// Two ranges, both inclusive: the named fields get tokens in the block, while the slightly
// narrower stored range is what StoreFields reads from a record as integer, date or text.
constexpr FieldId kFirstNamedField = 0x10000002;
constexpr FieldId kLastNamedField = 0x10000058;
constexpr FieldId kFirstStoredField = 0x10000003;
constexpr FieldId kLastStoredField = 0x10000056;
constexpr FieldId kAttachmentListField = 0x11000001;
constexpr FieldId kPictureTagField = 0x11001001;
constexpr int kMultiValueBuffer = 260;

constexpr FieldId kIntegerFields[] = {KFIELD_SUBID, KFIELD_AMAZONSITE, KFIELD_ICON, KFIELD_RATING,
                                      KFIELD_NUMCOPIES, KFIELD_SALESRANK, KFIELD_IMDBRATING};
constexpr FieldId kDateFields[] = {KFIELD_RELEASEDATE, KFIELD_THEATRICALRELEASE, KFIELD_PUBLICATIONDATE,
                                   KFIELD_DATEADDED, KFIELD_STATUSBEGINDATE, KFIELD_STATUSENDDATE};

template <std::size_t N>
bool Contains(const FieldId (&list)[N], FieldId id) {
  return std::find(std::begin(list), std::end(list), id) != std::end(list);
}

std::u16string Decimal(long long value) { return plat::Utf8ToUtf16(std::to_string(value)); }

// Takes ownership: the BSTR is freed here, so the caller must not use it again.
std::u16string TakeBstr(BSTR text) {
  std::u16string owned(plat::BstrView(text));
  SysFreeString(text);
  return owned;
}

// The picture of the item with this id (or the import result at this position), as the data service serves it.
std::u16string PictureTag(const char* records, long long value) {
  // The first argument picks how the number is read: "id" with 42 asks for id[42], "importresult"
  // with 0 for the first imported record.
  return plat::Utf8ToUtf16(std::string("<img src=\"" DATA_SERVER_ADDRESS
                                       "retrieve/?output=png&style=virtualshelfcrop&records=") +
                           records + "[" + std::to_string(value) + "]&recordtype=item&size=pixel[120]\">");
}

std::u16string StringOf(IKestruneRecord* record, FieldId id) {
  const char16_t* text = nullptr;
  return SUCCEEDED(record->GetString(id, &text)) && text ? std::u16string(text) : std::u16string();
}

}  // namespace

CTemplateHtml::CTemplateHtml() {
  QuorCreate(u"QuorRTU", u"IStringUtil", &m_strings);
  QuorCreate(u"KestruneDL", u"IKestruneDataLayerInfo", &m_catalogue);
  QuorCreate(u"KestruneDL", u"IKestruneRecordHelper", &m_helper);
  QuorGetResource(&m_resources);
  m_pictureNames = plat::Split(plat::LoadResString(m_resources, IDS_PICTURE_LABELS), u"|", plat::EmptyParts::Drop);
  // A wrong number of labels is only reported; AttachmentList checks the size again before it
  // picks one.
  if (m_pictureNames.size() != 6) OutputDebugStringW(u"Warning: Image Name string list count invalid\n");
}

CTemplateHtml::~CTemplateHtml() {
  for (IRoot* object : std::initializer_list<IRoot*>{m_strings, m_catalogue, m_helper})
    if (object) object->Release();
}

int CTemplateHtml::LoadTemplate(const char* text) {
  const std::string_view page = text ? text : "";
  const std::size_t begin = page.find(kBlockBegin);
  const std::size_t end = page.find(kBlockEnd);
  // Both markers must be there, with the end marker behind the whole begin marker. Otherwise the
  // parts from an earlier load stay in place, and the return value is 1 as well.
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + kBlockBegin.size())
    return 1;
  m_head = page.substr(0, begin);
  m_block = page.substr(begin + kBlockBegin.size(), end - begin - kBlockBegin.size());
  m_tail = page.substr(end + kBlockEnd.size());
  return 1;
}

int CTemplateHtml::Begin() {
  m_ids.clear();
  m_records.clear();
  // Assigning, not appending, drops the page of an earlier run, so a pointer from GetResult must
  // not be used past this call.
  m_result = plat::Utf16ToUtf8(Settings().Apply(plat::Utf8ToUtf16(m_head)));
  return 1;
}

TokenTexts CTemplateHtml::Settings() {
  TokenTexts settings;
  settings.Value(u"[SpecialInfo:DateFormat]", QLocale().dateFormat(QLocale::ShortFormat).toStdU16String());
  settings.Value(u"[SpecialInfo:MultiValueFormat]", MultiValueText(0));
  if (!m_detailMode) {
    // The pointer to the setting is kept after the first successful lookup, while the value is
    // read through it each time, so a later change of mode shows in the next page.
    if (IKestruneInfo* info = quor::Find<IKestruneInfo>()) info->GetIntPtr(InfoIntOption::DetailMode, &m_detailMode);
  }
  constexpr std::u16string_view kDetailModes[] = {u"", u"edit", u"gallery", u"galleryedit"};
  // Mode 0 gives an empty text and 3 gives "galleryedit"; a value outside 0 to 3 leaves the token
  // without a value.
  if (m_detailMode && *m_detailMode >= 0 && *m_detailMode < 4)
    settings.Value(u"[SpecialInfo:DetailMode]", kDetailModes[*m_detailMode]);
  return settings;
}

std::u16string CTemplateHtml::MultiValueText(int distinct) const {
  char16_t format[kMultiValueBuffer] = {};
  LoadStringW(m_resources, IDS_MULTIPLE_VALUES, format, kMultiValueBuffer);
  std::u16string text;
  plat::Format(text, format, distinct);
  return text;
}

int CTemplateHtml::AppendRecord(IKestruneRecord* record) {
  if (!record) return 1;
  // If the id cannot be read, -1 is stored, which keeps m_ids and m_records the same length and in
  // the same order.
  std::int64_t id = -1;
  record->GetInt64(KFIELD_ID, &id);
  m_ids.push_back(id);
  Values& values = m_records.emplace_back();
  StoreFields(record, values);
  // Set even when the list is empty; ExpandEach and ExpandMerged read this key with at(), which
  // would throw if it were absent.
  values[kAttachmentListField] = AttachmentList(record);
  const std::u16string status = StatusValue(record);
  if (!status.empty()) values[KFIELD_STATUS] = status;
  return 1;
}

void CTemplateHtml::StoreFields(IKestruneRecord* record, Values& values) {
  for (FieldId f = kFirstStoredField; f <= kLastStoredField; ++f) {
    // The status is left to StatusValue, which builds its text from several fields.
    if (f == KFIELD_STATUS) continue;
    if (Contains(kIntegerFields, f)) {
      std::int32_t value = 0;
      // Zero and negative numbers count as not set and leave no entry, and so does a zero date
      // below. The expansions tell a missing field by its missing entry.
      if (SUCCEEDED(record->GetInt(f, &value)) && value >= 1) values[f] = Decimal(value);
    } else if (Contains(kDateFields, f)) {
      DATE date = 0;
      BSTR text = nullptr;
      if (SUCCEEDED(record->GetDouble(f, &date)) && date != 0 && m_strings &&
          SUCCEEDED(m_strings->FormatDate(date, &text, kestrune::ItemDateFormat(f, date))))
        values[f] = TakeBstr(text);
    } else {
      const char16_t* text = nullptr;
      if (SUCCEEDED(record->GetString(f, &text)) && text) values[f] = text;
    }
  }
}

std::u16string CTemplateHtml::AttachmentList(IKestruneRecord* record) {
  std::int32_t count = 0;
  record->GetInt(KFIELD_ATTACHMENTCOUNT, &count);
  plat::DebugPrint(u"TemplateHtml rendering, number of attachments: %d\n", count);
  if (count <= 0) return {};
  const void* ids = nullptr;
  const void* types = nullptr;
  int idSize = 0, typeSize = 0;
  if (FAILED(record->GetBlob(KFIELD_ATTACHMENTIDS, &ids, &idSize)) ||
      FAILED(record->GetBlob(KFIELD_ATTACHMENTTYPES, &types, &typeSize))) {
    plat::DebugPrint(u"Warning: CTemplateHtml::AppendRecord, although attachment number > 0 (%d), attachment IDs "
                     u"and TYPES aren't set.\n",
                     count);
    return {};
  }
  // Each id and each type takes four bytes, so three attachments need two blobs of exactly 12
  // bytes. The check keeps the copies in the loop within both blobs.
  if (idSize != 4 * count || typeSize != 4 * count) {
    plat::DebugPrint(u"Warning: CTemplateHtml::AppendRecord, attachment ID size and TYPE size mismatch, number of "
                     u"attachment: %d, ID size: %d, TYPE size: %d.\n",
                     count, idSize, typeSize);
    return {};
  }
  std::map<std::int32_t, std::int32_t> idByType;  // the attachment listed last wins
  for (int i = 0; i < count; ++i) {
    std::int32_t id = 0, type = 0;
    // The blobs are plain bytes with no promised alignment, so the numbers are copied out instead
    // of read through a cast pointer.
    std::memcpy(&id, static_cast<const BYTE*>(ids) + 4 * i, 4);
    std::memcpy(&type, static_cast<const BYTE*>(types) + 4 * i, 4);
    idByType[type] = id;
  }
  std::u16string list;
  for (const auto& [type, id] : idByType) {
    std::u16string name;
    // Types 1 to 5 take labels 0 to 4. Other types use the sixth label as a format with type - 5,
    // so type 6 is numbered 1 and type 7 is numbered 2. If the label is lacking, the name stays
    // empty but the id is still listed.
    if (type >= 1 && type <= 5 && m_pictureNames.size() >= static_cast<std::size_t>(type))
      name = m_pictureNames[static_cast<std::size_t>(type - 1)];
    else if ((type < 1 || type > 5) && m_pictureNames.size() >= 6)
      plat::Format(name, m_pictureNames[5], type - 5);
    list += name + u":" + Decimal(id) + u",";
  }
  // Removes the last comma. The list cannot be empty here, because count is above 0 and so at
  // least one type was stored.
  list.pop_back();
  return list;
}

std::u16string CTemplateHtml::StatusValue(IKestruneRecord* record) {
  std::int32_t status = -1;
  record->GetInt(KFIELD_STATUS, &status);
  const std::u16string custom = StringOf(record, KFIELD_CUSTOMSTATUS);
  const std::u16string target = StringOf(record, KFIELD_STATUSTARGET);
  DATE begin = 0, end = 0;
  record->GetDouble(KFIELD_STATUSBEGINDATE, &begin);
  record->GetDouble(KFIELD_STATUSENDDATE, &end);
  BSTR text = nullptr;
  if (!m_helper || FAILED(m_helper->FormatStatusText(status, custom.c_str(), target.c_str(), begin, end, 1, &text)) ||
      !text)
    return {};
  std::u16string value = TakeBstr(text);
  if (value.empty()) return {};
  // The prefix before the semicolon tells the kind: "cf;" for a custom status, otherwise the
  // status plus one, so status 0 gives "1;" and 7 gives "8;". A status outside 0 to 7, such as the
  // -1 of a failed read, gives the text alone.
  if (!custom.empty()) return u"cf;" + value;
  if (status >= 0 && status <= 7) return Decimal(status + 1) + u";" + value;
  return value;
}

TokenTexts CTemplateHtml::FieldNames() {
  TokenTexts names;
  // Without the catalogue the name tokens get no values; the field values are still filled by the
  // callers.
  if (!m_catalogue) return names;
  for (FieldId f = kFirstNamedField; f <= kLastNamedField; ++f) {
    const char16_t* name = nullptr;
    if (SUCCEEDED(m_catalogue->GetFieldName(f, 0, &name)) && name) names.Value(FieldNameToken(f), name);
  }
  return names;
}

std::u16string CTemplateHtml::ExpandEach() {
  const std::u16string block = plat::Utf8ToUtf16(m_block);
  // The names are the same for each record, so they are fetched once and copied as the starting
  // set for each block.
  const TokenTexts names = FieldNames();
  std::u16string expansion;
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    TokenTexts tokens = names;
    const Values& values = m_records[i];
    tokens.Value(u"[SpecialField:ItemIndex]", Decimal(static_cast<long long>(i)));
    for (FieldId f = kFirstNamedField; f <= kLastNamedField; ++f) {
      const auto found = values.find(f);
      // A field the record lacks is given an empty text, so the whole named range has values in
      // each copy of the block.
      tokens.Value(FieldValueToken(f), found == values.end() ? std::u16string() : found->second);
    }
    tokens.Plain(FieldValueToken(kAttachmentListField), values.at(kAttachmentListField));
    // The picture is asked for by position, counted from 0 like ItemIndex, and not by the record's
    // id.
    tokens.Plain(SpecialFieldToken(kPictureTagField), PictureTag("importresult", static_cast<long long>(i)));
    expansion += tokens.Apply(block);
  }
  return expansion;
}

std::u16string CTemplateHtml::JoinedIds(std::u16string_view separator) const {
  std::u16string ids;
  // The separator goes in front of every id but the first: 4 and 7 with a comma give "4,7".
  for (std::size_t i = 0; i < m_ids.size(); ++i) ids += (i ? std::u16string(separator) : u"") + Decimal(m_ids[i]);
  return ids;
}

std::u16string CTemplateHtml::ExpandMerged() {
  TokenTexts tokens = FieldNames();
  const bool several = m_records.size() >= 2;
  for (FieldId f = kFirstNamedField; f <= kLastNamedField; ++f) {
    // A record without the field counts as one more distinct value (empty).
    std::set<std::u16string> distinct;
    bool anyValue = false;
    for (const Values& values : m_records) {
      const auto found = values.find(f);
      anyValue |= found != values.end();
      distinct.insert(found == values.end() ? std::u16string() : found->second);
    }
    std::u16string value;
    const Values* first = m_records.empty() ? nullptr : &m_records.front();
    const auto found = first ? first->find(f) : Values::const_iterator();
    if (first && found != first->end()) {
      value = found->second;
      // The first record's value leads, followed by the multiple-values text with the number of
      // distinct values: A, A, B gives A and the text for 2.
      if (several && distinct.size() > 1) value += MultiValueText(static_cast<int>(distinct.size()));
    } else if (several && anyValue) {
      // The first record lacks the field but another has it. The count is raised to 2 because a
      // stored text may itself be empty, which would leave just one distinct value.
      value = MultiValueText(std::max(2, static_cast<int>(distinct.size())));
    }
    tokens.Value(FieldValueToken(f), value);
  }
  tokens.Value(FieldValueToken(KFIELD_ID), JoinedIds(u","));
  // Only the first record's attachments are listed, and they also decide whether pictures appear;
  // if there are any, each id gets its picture tag.
  const std::u16string attachments = m_records.empty() ? std::u16string() : m_records.front().at(kAttachmentListField);
  tokens.Plain(FieldValueToken(kAttachmentListField), attachments);
  std::u16string pictures;
  if (!attachments.empty())
    for (const std::int64_t id : m_ids) pictures += PictureTag("id", id);
  tokens.Plain(SpecialFieldToken(kPictureTagField), pictures);
  return tokens.Apply(plat::Utf8ToUtf16(m_block));
}

std::u16string CTemplateHtml::ExpandLists() {
  TokenTexts tokens;
  tokens.Value(FieldValueToken(KFIELD_ID), JoinedIds(u"\r\n"));
  // Each record's value followed by the separator; the last separator dropped.
  const auto joined = [this](FieldId f, std::u16string_view separator) {
    std::u16string text;
    for (const Values& values : m_records) {
      const auto found = values.find(f);
      // A record without the field still adds its separator, so positions match across the lists:
      // A, nothing, C gives A, an empty line, C.
      if (found != values.end()) text += found->second;
      text += separator;
    }
    // True when the text is at least as long as the separator, so with no records the subtraction
    // cannot wrap around.
    if (text.size() > separator.size() - 1) text.resize(text.size() - separator.size());
    return text;
  };
  tokens.Value(FieldValueToken(KFIELD_TITLE), joined(KFIELD_TITLE, u"\r\n"));
  tokens.Value(FieldValueToken(KFIELD_FILELIST), joined(KFIELD_FILELIST, u"\r\n"));
  tokens.Value(FieldValueToken(KFIELD_TRACKS), joined(KFIELD_TRACKS, u"\r\n\r\n\r\n"));
  return tokens.Apply(plat::Utf8ToUtf16(m_block));
}

int CTemplateHtml::Render() {
  std::u16string expansion;
  // A mode other than these three leaves the expansion empty, and the page is then just head and
  // tail.
  switch (m_mode) {
    case RENDER_EACH: expansion = ExpandEach(); break;
    case RENDER_MERGED: expansion = ExpandMerged(); break;
    case RENDER_LISTS: expansion = ExpandLists(); break;
  }
  // Appends to what Begin left, so a second call without a new Begin would add the block and the
  // tail again.
  m_result += plat::Utf16ToUtf8(expansion);
  m_result += m_tail;
  return 1;
}

int CTemplateHtml::GetResult(char** result) {
  // The caller receives a pointer into m_result and does not own it; it holds until the next Begin
  // or Render changes the string. An empty result returns 0 and leaves the argument untouched.
  if (m_result.empty() || !result) return 0;
  *result = m_result.data();
  return 1;
}

}  // namespace kestrunesp
