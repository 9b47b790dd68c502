// Signed web-store requests: known answers computed by
// testdata/import/gen_signatures.py, the canonical order, and which request
// a search sends.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "import/ItemRequests.h"
#include "import_support.h"

namespace kestruneui::test {
namespace {

// The third member of SYSTEMTIME is the day of the week, so this is Thursday, 17 December 2026,
// 01:02:03, and not the 4th.
const SYSTEMTIME kFixtureTime{2026, 12, 4, 17, 1, 2, 3, 0};

std::u16string Text(const QJsonValue& value) { return value.toString().toStdU16String(); }

// Replays each stored case and compares the whole URL, so a change in order, escaping or signature
// shows up. The clock has to be fixed because the timestamp is part of the signed text.
TEST(EcsRequestTest, SignedUrlsMatchTheIndependentComputation) {
  QFile file(QStringLiteral(KESTRUNE_TESTDATA_DIR "/import/signatures.json"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("cases")].toArray();
  // A file that doesn't parse gives an empty array, and the loop would then pass without checking
  // a single URL.
  ASSERT_EQ(cases.size(), 6);
  const WebStoreSettings settings = FixtureSettings();
  for (const QJsonValue& value : cases) {
    const QJsonObject c = value.toObject();
    SCOPED_TRACE(c[QStringLiteral("name")].toString().toStdString());
    CEcsRequest request(settings, FixedClock(&kFixtureTime));
    request.locale = c[QStringLiteral("locale")].toInt();
    std::u16string url;
    if (c.contains(QStringLiteral("offers"))) {
      std::vector<std::u16string> offers;
      for (const QJsonValue& offer : c[QStringLiteral("offers")].toArray()) offers.push_back(Text(offer));
      request.BuildCartCreateUrl(offers, &url);
      EXPECT_TRUE(request.Parameters().empty()) << "the cart uses a map of its own";
    } else {
      // A parameter is a triple of name, value and mode. The mode "plain" goes through
      // AddParameter; "utf8" passes 1 to AddEncodedParameter and other modes pass 0.
      for (const QJsonValue& param : c[QStringLiteral("params")].toArray()) {
        const QJsonArray p = param.toArray();
        const QString mode = p[2].toString();
        if (mode == QStringLiteral("plain")) request.AddParameter(Text(p[0]), Text(p[1]));
        else request.AddEncodedParameter(Text(p[0]), Text(p[1]), mode == QStringLiteral("utf8") ? 1 : 0);
      }
      request.BuildSignedUrl(&url);
    }
    EXPECT_EQ(QString::fromStdU16String(url), c[QStringLiteral("url")].toString());
  }
}

// The signature covers the sorted query, so the order is part of the result. Upper case sorts
// before lower case, which puts keywords after Version and AWSAccessKeyId before Actor. Digits
// compare one by one, so Item.10 comes before Item.2.
TEST(EcsRequestTest, CanonicalOrderIsByUtf16CodeUnits) {
  const WebStoreSettings settings = FixtureSettings();
  CEcsRequest request(settings, FixedClock(&kFixtureTime));
  for (const char16_t* name : {u"SearchIndex", u"Actor", u"ResponseGroup", u"Operation", u"Item.2.Quantity",
                               u"Item.10.Quantity", u"keywords"})
    request.AddParameter(name, u"v");
  std::u16string url;
  request.BuildSignedUrl(&url);
  const std::u16string query = url.substr(url.find(u'?') + 1);
  std::vector<std::u16string> names;
  for (const QString& pair : QString::fromStdU16String(query).split(u'&'))
    names.push_back(pair.section(u'=', 0, 0).toStdU16String());
  // Seven of these names were added above. AWSAccessKeyId, AssociateTag, Service, Timestamp and
  // Version come from the request itself and are sorted in among them, while Signature is appended
  // after the sorting.
  const std::vector<std::u16string> expected{u"AWSAccessKeyId", u"Actor", u"AssociateTag", u"Item.10.Quantity",
                                             u"Item.2.Quantity", u"Operation", u"ResponseGroup", u"SearchIndex",
                                             u"Service", u"Timestamp", u"Version", u"keywords", u"Signature"};
  EXPECT_EQ(names, expected);
}

TEST(EcsRequestTest, SignatureIsLastAndHasNoRawBase64Characters) {
  const WebStoreSettings settings = FixtureSettings();
  CEcsRequest request(settings, FixedClock(&kFixtureTime));
  request.AddParameter(u"Operation", u"ItemSearch");
  std::u16string url;
  request.BuildSignedUrl(&url);
  const auto at = url.rfind(u"&Signature=");
  ASSERT_NE(at, std::u16string::npos);
  // 11 is the length of "&Signature=". The rest of the URL is the value, and the check for a raw &
  // below proves that no parameter follows it.
  std::u16string signature = url.substr(at + 11);
  // Left raw, a + would be read as a space in a query and & would start a new parameter.
  EXPECT_EQ(signature.find_first_of(u"/+=&\r\n"), std::u16string::npos);
  const QString decoded = QString::fromStdU16String(signature)
                              .replace(QStringLiteral("%2F"), QStringLiteral("/"))
                              .replace(QStringLiteral("%2B"), QStringLiteral("+"))
                              .replace(QStringLiteral("%3D"), QStringLiteral("="));
  // A 32-byte digest takes 44 base64 characters, including one = as padding. An escape other than
  // the three replaced above would make the text longer.
  EXPECT_EQ(decoded.size(), 44);
}

// -1 and 6 lie just outside the locales 0 to 5. Both builders report this by returning 1, and they
// leave the caller's string and the parameters as they were.
TEST(EcsRequestTest, LocaleOutsideTheTableBuildsNothing) {
  const WebStoreSettings settings = FixtureSettings();
  for (int locale : {-1, 6, 255}) {
    CEcsRequest request(settings, FixedClock(&kFixtureTime));
    request.locale = locale;
    std::u16string url = u"unchanged";
    EXPECT_EQ(request.BuildSignedUrl(&url), 1);
    EXPECT_EQ(request.BuildCartCreateUrl({u"a"}, &url), 1);
    EXPECT_EQ(url, u"unchanged");
    EXPECT_TRUE(request.Parameters().empty());
  }
}

// One row of the decision table: the text and the primary site go in; the resolved type, the
// number of URLs and values from the first URL must come out.
struct SearchCase {
  const char16_t* text;
  int primarySite;
  const char16_t* type;
  std::size_t urls;
  const char16_t* idType;  // "<absent>" for a keyword search
  const char16_t* itemId;
  const char16_t* firstIndex;  // SearchIndex of the first URL
};

// The search is always asked for as Keywords, and the shape of the text decides what it becomes.
// An ISBN gives one ASIN lookup without a SearchIndex, while the other kinds give one URL for each
// of the four default catalogues. On site 3 the same EAN is searched as keywords.
TEST(ItemRequestTest, LookupDecisionTable) {
  // Check digits play no part: 349913599X and 3499135990 share their first nine digits and both
  // count as ISBNs. An X, in either case, is accepted in the last place only. The 18 digits
  // starting with 978 are cut to the first 13, dropping the add-on 51234; the same length starting
  // with 979 is not cut and becomes a keyword search.
  const SearchCase cases[] = {
      {u"4006680043321", 0, u"EAN", 4, u"EAN", u"4006680043321", u"DVD"},
      {u"4006680043321", 3, u"Keywords", 4, u"<absent>", u"<absent>", u"DVD"},
      {u"724384260521", 0, u"UPC", 4, u"UPC", u"724384260521", u"DVD"},
      {u"349913599X", 0, u"ISBN", 1, u"ASIN", u"349913599X", u"<absent>"},
      {u"349913599x", 1, u"ISBN", 1, u"ASIN", u"349913599x", u"<absent>"},
      {u"3499135990", 0, u"ISBN", 1, u"ASIN", u"3499135990", u"<absent>"},
      {u"349913599Y", 0, u"Keywords", 4, u"<absent>", u"<absent>", u"DVD"},
      {u"34991359XX", 0, u"Keywords", 4, u"<absent>", u"<absent>", u"DVD"},
      {u"978349913599451234", 0, u"EAN", 4, u"EAN", u"9783499135994", u"DVD"},
      {u"979349913599451234", 0, u"Keywords", 4, u"<absent>", u"<absent>", u"DVD"},
      {u"12345678901234", 0, u"Keywords", 4, u"<absent>", u"<absent>", u"DVD"},
  };
  const WebStoreSettings settings = FixtureSettings();
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString());
    std::u16string type;
    std::vector<std::u16string> urls;
    SearchRequestOptions options;
    options.primarySite = c.primarySite;
    BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 0, u"Keywords", c.text, &type, &urls, nullptr,
                           options);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(urls.size(), c.urls);
    EXPECT_EQ(QueryValue(urls[0], u"IdType"), c.idType);
    EXPECT_EQ(QueryValue(urls[0], u"ItemId"), c.itemId);
    EXPECT_EQ(QueryValue(urls[0], u"SearchIndex"), c.firstIndex);
    // A row that expects an IdType expects a lookup; the others expect a search.
    const bool lookup = std::u16string(c.idType) != u"<absent>";
    EXPECT_EQ(QueryValue(urls[0], u"Operation"), lookup ? u"ItemLookup" : u"ItemSearch");
  }
}

TEST(ItemRequestTest, KeywordModesNameTheParameter) {
  const struct {
    int mode;
    const char16_t* name;
  } modes[] = {{0, u"Keywords"}, {1, u"Author"}, {2, u"Artist"}, {3, u"Actor"}, {4, u"Director"}, {9, u"Keywords"}};
  const WebStoreSettings settings = FixtureSettings();
  for (const auto& m : modes) {
    std::u16string type;
    std::vector<std::u16string> urls;
    SearchRequestOptions options;
    options.treatKeywordAs = m.mode;
    options.searchCatalog = 4;
    BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 0, u"Keywords", u"Jane Eyre", &type, &urls, nullptr,
                           options);
    ASSERT_EQ(urls.size(), 1u);
    // QueryValue gives the text as it stands in the URL, still escaped, so the space must be %20
    // and not a plus sign.
    EXPECT_EQ(QueryValue(urls[0], m.name), u"Jane%20Eyre") << m.mode;
  }
}

TEST(ItemRequestTest, CataloguesInBitOrderWithBlendedLast) {
  const WebStoreSettings settings = FixtureSettings();
  SYSTEMTIME now = kFixtureTime;
  std::u16string type;
  std::vector<std::u16string> urls;
  SearchRequestOptions options;
  // 31 is 1+2+4+8+16, so five catalogue bits are set and five URLs are expected.
  options.searchCatalog = 31;
  options.treatKeywordAs = 1;
  options.primarySite = 2;
  BuildItemSearchRequest(settings, FixedClock(&now), 2, u"Keywords", u"Müller", &type, &urls, nullptr, options);
  ASSERT_EQ(urls.size(), 5u);
  const char16_t* indexes[] = {u"DVD", u"Music", u"Books", u"VideoGames", u"Blended"};
  for (std::size_t i = 0; i < urls.size(); ++i) {
    EXPECT_EQ(QueryValue(urls[i], u"SearchIndex"), indexes[i]);
    EXPECT_TRUE(urls[i].starts_with(u"http://ecs2.store.test/onca/xml?"));
  }
  // The catalogue is part of the signed text, so two URLs that differ only there can't share a
  // signature.
  EXPECT_NE(QueryValue(urls[0], u"Signature"), QueryValue(urls[1], u"Signature"));
  // Mode 1 puts the text under Author. The letter ü is the two bytes C3 BC in UTF-8, hence %C3%BC.
  EXPECT_EQ(QueryValue(urls[3], u"Author"), u"M%C3%BCller");
  // The all-catalogue search carries the text as UTF-8 keywords only.
  EXPECT_EQ(QueryValue(urls[4], u"Author"), u"<absent>");
  EXPECT_EQ(QueryValue(urls[4], u"Keywords"), u"M%C3%BCller");
}

TEST(ItemRequestTest, EachUrlHasAFreshTimestamp) {
  const WebStoreSettings settings = FixtureSettings();
  SYSTEMTIME now = kFixtureTime;
  int calls = 0;
  UtcClock ticking = [&](SYSTEMTIME* out) {
    *out = now;
    // calls++ adds the old count, so the first reading gives second 3 and the next one second 4.
    // The clock must be read once per URL: a shared reading would repeat the time and an extra one
    // would skip a second.
    out->wSecond = static_cast<WORD>(now.wSecond + calls++);
  };
  std::u16string type;
  std::vector<std::u16string> urls;
  SearchRequestOptions options;
  // 3 sets two catalogue bits, so two URLs are built.
  options.searchCatalog = 3;
  BuildItemSearchRequest(settings, ticking, 0, u"Keywords", u"x", &type, &urls, nullptr, options);
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(QueryValue(urls[0], u"Timestamp"), u"2026-12-17T01%3A02%3A03Z");
  EXPECT_EQ(QueryValue(urls[1], u"Timestamp"), u"2026-12-17T01%3A02%3A04Z");
}

// The same type, list and options serve all the calls. The sizes of 1 below hold only because each
// call replaces the list instead of adding to it.
TEST(ItemRequestTest, SpecialSearches) {
  const WebStoreSettings settings = FixtureSettings();
  std::u16string type;
  std::vector<std::u16string> urls;
  SearchRequestOptions options;
  options.searchCatalog = 0;
  BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 0, u"Keywords", u"anything", &type, &urls, nullptr,
                         options);
  EXPECT_TRUE(urls.empty()) << "no catalogue selected";

  // The catalogue choice is still 0, yet one URL is built: a BrowseNode search doesn't depend on
  // it. The type is matched without regard to case and comes back as BrowseNode.
  BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 5, u"browsenode", u"530490", &type, &urls,
                         u"VideoGames", options);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(type, u"BrowseNode");
  EXPECT_EQ(QueryValue(urls[0], u"BrowseNode"), u"530490");
  EXPECT_EQ(QueryValue(urls[0], u"SearchIndex"), u"VideoGames");
  EXPECT_TRUE(urls[0].starts_with(u"http://ecs5.store.test/"));

  // Without a search index from the caller, the node is looked up in Books.
  BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 0, u"BrowseNode", u"45", &type, &urls, nullptr, options);
  EXPECT_EQ(QueryValue(urls[0], u"SearchIndex"), u"Books");

  BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 7, u"BrowseNode", u"45", &type, &urls, nullptr, options);
  // The entry is kept although it is empty, so a caller has to check the text as well as the size
  // of the list.
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_TRUE(urls[0].empty()) << "a locale outside the table gives an empty entry";

  // A reload is a lookup by ASIN, so it carries no SearchIndex, just like an ISBN. The type is
  // again matched without regard to case.
  BuildItemSearchRequest(settings, FixedClock(&kFixtureTime), 1, u"reloadwithasin", u"B000123", &type, &urls, nullptr,
                         options);
  ASSERT_EQ(urls.size(), 1u);
  EXPECT_EQ(type, u"ReloadWithASIN");
  EXPECT_EQ(QueryValue(urls[0], u"IdType"), u"ASIN");
  EXPECT_EQ(QueryValue(urls[0], u"SearchIndex"), u"<absent>");
}

}  // namespace
}  // namespace kestruneui::test
