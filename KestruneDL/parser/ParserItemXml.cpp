// Web-store responses: each Item element of a saved response becomes one
// item record.
#include <pugixml.hpp>

#include <charconv>
#include <filesystem>
#include <string>

#include "IKestruneRecordHelper.h"
#include "Parser.h"
#include "ParserSupport.h"
#include "platform/bstr.h"
#include "platform/text.h"

namespace kestrunedl {
namespace {

// The web store's own merchant name; only its offers are taken over.
constexpr std::u16string_view kWebStoreMerchant = u"Amazon.com";

// Text content of an element: the text of all its descendants, in order.
std::u16string TextOf(pugi::xml_node node) {
  // The walk visits descendants in document order, so text before, inside and after a nested
  // element is joined in that order; a null node gives an empty text.
  struct Collector : pugi::xml_tree_walker {
    std::string text;
    bool for_each(pugi::xml_node& n) override {
      if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
      return true;
    }
  } collector;
  node.traverse(collector);
  return plat::Utf8ToUtf16(collector.text);
}

// Without a match the answer is a null node, which tests false, and callers rely on that to skip
// missing elements.
pugi::xml_node First(const pugi::xml_node& node, const char* path) { return node.select_node(path).node(); }

// The break is put in front of a line that follows another, so no extra one is left at the end.
void AppendLine(std::u16string& text, std::u16string_view line) {
  if (!text.empty()) text += u"\r\n";
  text += line;
}

// Leaves the field absent instead of storing an empty text, so on a new record GetString fails for
// it.
void SetIfNotEmpty(IKestruneRecord* record, FieldId id, const std::u16string& text) {
  if (!text.empty()) record->SetString(id, text.c_str());
}

// A number as wcstod reads it (leading white space, then as much as forms a
// number; 0 without one), independent of the process locale.
double LeadingNumber(const std::u16string& text) {
  const std::string ascii = plat::Utf16ToUtf8(text);
  std::size_t i = ascii.find_first_not_of(" \t\r\n\v\f");
  if (i == std::string::npos) return 0;
  // from_chars takes a minus sign but no plus, so the plus is stepped over first.
  if (ascii[i] == '+') ++i;
  double value = 0;
  // On failure value is left alone and remains 0; trailing text is ignored, so 850 pounds reads as
  // 850.
  std::from_chars(ascii.data() + i, ascii.data() + ascii.size(), value);
  return value;
}

std::u16string OneDecimal(double value) {
  // The largest double has 309 digits before the point, so with sign, point and one decimal it
  // fits and to_chars cannot run out of room.
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
  return plat::Utf8ToUtf16(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Pairs an XPath, relative to the Item element, with the field that takes the first match's text.
struct SingleField {
  const char* path;
  FieldId id;
};

constexpr SingleField kLeadingFields[] = {
    {"ASIN", KFIELD_ASIN},
    {"DetailPageURL", KFIELD_DETAILURL},
};
constexpr SingleField kPictureFields[] = {
    {"SmallImage/URL", KFIELD_IMAGEURLSMALL},
    {"MediumImage/URL", KFIELD_IMAGEURLMEDIUM},
    {"LargeImage/URL", KFIELD_IMAGEURLLARGE},
};

// Text stores the first match, List joins all matches into lines, and Date parses the first match
// to a DATE through SetDateField.
enum class Reading { Text, List, Date };
struct AttributeField {
  const char* path;
  FieldId id;
  Reading reading;
};

// The item attributes in the order they are read.
constexpr AttributeField kAttributeFields[] = {
    {"ItemAttributes/Actor", KFIELD_ACTORS, Reading::List},
    {"ItemAttributes/AspectRatio", KFIELD_ASPECTRATIO, Reading::Text},
    {"ItemAttributes/AudienceRating", KFIELD_AUDIENCERATING, Reading::Text},
    {"ItemAttributes/Artist", KFIELD_ARTISTS, Reading::List},
    {"ItemAttributes/Author", KFIELD_AUTHORS, Reading::List},
    {"ItemAttributes/Binding", KFIELD_MEDIA, Reading::Text},
    {"ItemAttributes/Creator", KFIELD_CREATOR, Reading::List},
    {"ItemAttributes/DeweyDecimalNumber", KFIELD_DEWEYDECIMALNUMBER, Reading::Text},
    {"ItemAttributes/Director", KFIELD_DIRECTORS, Reading::List},
    {"ItemAttributes/DVDLayers", KFIELD_DVDLAYERS, Reading::Text},
    {"ItemAttributes/DVDSides", KFIELD_DVDSIDES, Reading::Text},
    {"ItemAttributes/EAN", KFIELD_EAN, Reading::Text},
    {"ItemAttributes/ESRBAgeRating", KFIELD_ESRBRATING, Reading::Text},
    {"ItemAttributes/Feature", KFIELD_FEATURES, Reading::List},
    {"ItemAttributes/Format", KFIELD_FORMAT, Reading::List},
    {"ItemAttributes/ISBN", KFIELD_ISBN, Reading::Text},
    {"ItemAttributes/Label", KFIELD_LABEL, Reading::Text},
    {"ItemAttributes/ListPrice/FormattedPrice", KFIELD_LISTPRICE, Reading::Text},
    {"ItemAttributes/MPN", KFIELD_MPN, Reading::Text},
    {"ItemAttributes/NumberOfPages", KFIELD_NUMPAGES, Reading::Text},
    {"ItemAttributes/Platform", KFIELD_PLATFORMS, Reading::List},
    {"ItemAttributes/ProductGroup", KFIELD_GROUP, Reading::Text},
    {"ItemAttributes/Publisher", KFIELD_PUBLISHER, Reading::Text},
    {"ItemAttributes/PublicationDate", KFIELD_PUBLICATIONDATE, Reading::Date},
    {"ItemAttributes/RegionCode", KFIELD_REGION, Reading::Text},
    {"ItemAttributes/ReleaseDate", KFIELD_RELEASEDATE, Reading::Date},
    {"ItemAttributes/RunningTime", KFIELD_RUNNINGTIME, Reading::Text},
    {"ItemAttributes/Studio", KFIELD_STUDIO, Reading::Text},
    {"ItemAttributes/TheatricalReleaseDate", KFIELD_THEATRICALRELEASE, Reading::Date},
    {"ItemAttributes/Title", KFIELD_TITLE, Reading::Text},
    {"ItemAttributes/UPC", KFIELD_UPC, Reading::Text},
    {"CustomerReviews/AverageRating", KFIELD_AVGCUSTOMERRATING, Reading::Text},
    {"CustomerReviews/TotalReviews", KFIELD_TOTALCUSTOMERREVIEW, Reading::Text},
};

// An element that exists but is empty still stores an empty text, unlike in SetIfNotEmpty; only a
// missing one leaves the field alone.
void ReadText(IKestruneRecord* record, const pugi::xml_node& item, const char* path, FieldId id) {
  if (pugi::xml_node node = First(item, path)) record->SetString(id, TextOf(node).c_str());
}

// Every matching element adds a line; an attribute's value follows in
// parentheses (a creator's role).
void ReadList(IKestruneRecord* record, const pugi::xml_node& item, const char* path, FieldId id) {
  std::u16string text;
  for (const auto& match : item.select_nodes(path)) {
    const pugi::xml_node node = match.node();
    std::u16string line = TextOf(node);
    // The first attribute counts whatever its name: Ann with the role Editor becomes Ann (Editor).
    if (pugi::xml_attribute attribute = node.first_attribute())
      line += u" (" + plat::Utf8ToUtf16(attribute.value()) + u")";
    AppendLine(text, line);
  }
  SetIfNotEmpty(record, id, text);
}

void ReadLanguages(IKestruneRecord* record, const pugi::xml_node& item) {
  std::u16string text;
  for (const auto& match : item.select_nodes("ItemAttributes/Languages/Language")) {
    const pugi::xml_node name = match.node().child("Name"), type = match.node().child("Type");
    // An entry lacking its name or type is skipped; English with type Original becomes English
    // (Original).
    if (name && type) AppendLine(text, TextOf(name) + u" (" + TextOf(type) + u")");
  }
  SetIfNotEmpty(record, KFIELD_LANGUAGE, text);
}

// Width x Length x Height in inches and the weight in pounds, each given in
// hundredths.
void ReadPackageDimensions(IKestruneRecord* record, const pugi::xml_node& item) {
  const pugi::xml_node dimensions = First(item, "ItemAttributes/PackageDimensions");
  if (!dimensions) return;
  // The text 850 reads as 850, is divided by 100 and comes out as 8.5; text without a number gives
  // 0.0.
  auto hundredths = [&](const char* name) { return OneDecimal(LeadingNumber(TextOf(dimensions.child(name))) / 100); };
  std::u16string text;
  // The size needs all three sides or is left out: 550, 750 and 120 give 5.5 x 7.5 x 1.2 and the
  // inch sign.
  if (dimensions.child("Width") && dimensions.child("Length") && dimensions.child("Height"))
    text = hundredths("Width") + u" x " + hundredths("Length") + u" x " + hundredths("Height") + u" \"";
  if (dimensions.child("Weight")) AppendLine(text, hundredths("Weight") + u" lbs.");
  SetIfNotEmpty(record, KFIELD_PACKAGEDIMENSIONS, text);
}

void ReadCustomerReviews(IKestruneRecord* record, const pugi::xml_node& item) {
  std::u16string summaries, ratings, comments;
  for (const auto& match : item.select_nodes("CustomerReviews/Review")) {
    const pugi::xml_node review = match.node();
    const pugi::xml_node rating = review.child("Rating"), summary = review.child("Summary"),
                         content = review.child("Content");
    // A review lacking one of the three elements is dropped whole instead of adding to only some
    // of the texts.
    if (!rating || !summary || !content) continue;
    std::u16string comment = TextOf(content);
    // Breaks separate reviews in the joined text, so a comment's own breaks must go or one review
    // would look like several.
    std::erase_if(comment, [](char16_t c) { return c == u'\r' || c == u'\n'; });
    AppendLine(summaries, TextOf(summary));
    AppendLine(ratings, TextOf(rating));
    AppendLine(comments, comment);
  }
  if (summaries.empty() || ratings.empty() || comments.empty()) return;
  record->SetString(KFIELD_CRSUMMARY, summaries.c_str());
  record->SetString(KFIELD_CRRATING, ratings.c_str());
  record->SetString(KFIELD_CRCOMMENT, comments.c_str());
}

// The reviews' HTML is kept as received; the views that show it isolate it.
void ReadEditorialReviews(IKestruneRecord* record, const pugi::xml_node& item) {
  std::u16string text;
  for (const auto& match : item.select_nodes("EditorialReviews/EditorialReview")) {
    const pugi::xml_node source = match.node().child("Source"), content = match.node().child("Content");
    if (source && content) text += u"<p><b>" + TextOf(source) + u"</b> " + TextOf(content) + u"</p>\n";
  }
  SetIfNotEmpty(record, KFIELD_DESCRIPTION, text);
}

// One line per track, an empty line between discs.
void ReadTracks(IKestruneRecord* record, const pugi::xml_node& item) {
  std::u16string text;
  const pugi::xpath_node_set discs = item.select_nodes("Tracks/Disc");
  for (std::size_t d = 0; d < discs.size(); ++d) {
    // Each track closes its own line, so disc one with A and B and disc two with C give A, B, an
    // empty line, C and a final break.
    for (pugi::xml_node track : discs[d].node().children("Track")) text += TextOf(track) + u"\r\n";
    if (d + 1 < discs.size()) text += u"\r\n";
  }
  SetIfNotEmpty(record, KFIELD_TRACKS, text);
}

// The web store's own offer; a later one overwrites an earlier one.
void ReadOffers(IKestruneRecord* record, const pugi::xml_node& item) {
  for (const auto& match : item.select_nodes("Offers/Offer")) {
    const pugi::xml_node offer = match.node();
    // The name is compared without regard to ASCII case; an offer with no merchant name yields an
    // empty text and is passed over.
    if (!plat::EqualsNoCaseAscii(TextOf(First(offer, "Merchant/Name")), kWebStoreMerchant)) continue;
    // Fields are overwritten one by one, so a later offer without a price leaves the earlier
    // offer's price standing.
    ReadText(record, offer, "OfferListing/Price/FormattedPrice", KFIELD_AMAZONPRICE);
    ReadText(record, offer, "OfferListing/OfferListingId", KFIELD_AMAZONOFFERLSTID);
    ReadText(record, offer, "OfferListing/Availability", KFIELD_AMAZONAVAIL);
  }
}

// One manufacturer field remains, chosen by the product group.
void KeepOneManufacturer(IKestruneRecord* record) {
  const char16_t* group = nullptr;
  // Without a product group there is nothing to choose by, and all three fields stay.
  if (FAILED(record->GetString(KFIELD_GROUP, &group)) || !group) return;
  auto is = [&](std::u16string_view name) { return plat::EqualsNoCaseAscii(group, name); };
  // The default for all other groups: DVD keeps the studio and drops publisher and label, while a
  // book keeps the publisher.
  FieldId kept = KFIELD_PUBLISHER;
  if (is(u"Music")) kept = KFIELD_LABEL;
  if (is(u"DVD")) kept = KFIELD_STUDIO;
  for (FieldId id : {KFIELD_PUBLISHER, KFIELD_LABEL, KFIELD_STUDIO})
    if (id != kept) record->RemoveString(id);
}

}  // namespace

// Fills the result set with one record per Item element. Failures also answer S_OK with an empty
// set, so callers must look at the set, not the result code.
HRESULT CKestruneParser::ParseItemXmlFile(const char16_t* xmlPath, const char16_t* picturePath) {
  if (xmlPath) m_itemFilePath = xmlPath;
  // A null argument leaves the path of an earlier call in force, so its picture is used again.
  if (picturePath) m_picturePath = picturePath;
  // Runs before the early returns, so records of an earlier parse cannot pass for results of this
  // one.
  m_records->Clear();
  if (!xmlPath || !m_stringUtil) return S_OK;
  const std::optional<std::string> bytes = ReadFileUpToNul(xmlPath);
  if (!bytes) return S_OK;
  plat::BstrHolder text;
  if (FAILED(m_stringUtil->MultiByteToBstr(CP_UTF8, bytes->c_str(), text.out()))) return S_OK;

  // Loaded from UTF-16 memory, so an encoding named in the declaration plays no part.
  pugi::xml_document document;
  // load_buffer counts bytes, not characters, hence SysStringByteLen; text it cannot parse ends
  // here with the set empty.
  if (!document.load_buffer(text.get(), SysStringByteLen(text.get()), pugi::parse_default, pugi::encoding_utf16))
    return S_OK;

  IKestruneRecordHelper* helper = nullptr;
  std::error_code error;
  // With the error code, is_regular_file answers false for an unusable path where the other
  // overload would throw.
  const bool havePicture = !m_picturePath.empty() && std::filesystem::is_regular_file(m_picturePath, error);
  if (havePicture) QuorCreate(u"KestruneDL", u"IKestruneRecordHelper", &helper);

  for (const auto& match : document.select_nodes("/*/Items/Item")) {
    const pugi::xml_node item = match.node();
    IKestruneRecord* record = NewItemRecord();
    for (const auto& field : kLeadingFields) ReadText(record, item, field.path, field.id);
    if (pugi::xml_node rank = First(item, "SalesRank")) record->SetInt(KFIELD_SALESRANK, ReadLeadingInt(TextOf(rank)));
    for (const auto& field : kPictureFields) ReadText(record, item, field.path, field.id);
    for (const auto& field : kAttributeFields) {
      switch (field.reading) {
        case Reading::Text: ReadText(record, item, field.path, field.id); break;
        case Reading::List: ReadList(record, item, field.path, field.id); break;
        case Reading::Date:
          if (pugi::xml_node node = First(item, field.path)) SetDateField(m_stringUtil, record, field.id, TextOf(node));
          break;
      }
    }
    ReadLanguages(record, item);
    ReadPackageDimensions(record, item);
    ReadCustomerReviews(record, item);
    ReadEditorialReviews(record, item);
    ReadTracks(record, item);
    ReadOffers(record, item);

    m_records->SetType(RECORD_TYPE_ITEM);
    // Must follow the attribute loop, which sets the product group and the three names it chooses
    // from.
    KeepOneManufacturer(record);
    m_records->AppendRecord(record, 0);
    // Every item of the response gets the same picture file.
    if (helper) helper->LoadPictureFromFile(record, m_picturePath.c_str());
    // Gives up the reference NewItemRecord returned, which must last through the append and the
    // picture loading.
    record->Release();
  }
  if (helper) helper->Release();
  return S_OK;
}

}  // namespace kestrunedl
