/*
 * Turns a search text into the signed URLs to download. BuildItemSearchRequest settles a browse
 * node itself and otherwise lets BuildItemLookupRequest judge the text by its length and digits.
 * An answer of 1 means the request is signed once as it stands; 0 means it is signed again for
 * each selected catalogue. One request object serves all those URLs, so parameters added early are
 * still there for the later ones. The type written to outType later steers how the import treats
 * the results.
 */
#include "ItemRequests.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace kestruneui {
namespace {

constexpr int kLocaleWithoutCodes = 3;  // searches codes as keywords

bool AllDigits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// Takes nine digits and a final digit or X, as in 080442957X. The check digit is not verified.
bool IsIsbn10(std::u16string_view text) {
  if (text.size() != 10 || !AllDigits(text.substr(0, 9))) return false;
  const char16_t last = text[9];
  return (last >= u'0' && last <= u'9') || last == u'X' || last == u'x';
}

const char16_t* KeywordParameter(int treatKeywordAs) {
  switch (treatKeywordAs) {
    case 1: return u"Author";
    case 2: return u"Artist";
    case 3: return u"Actor";
    case 4: return u"Director";
    default: return u"Keywords";
  }
}

void AddLookup(CEcsRequest& request, const char16_t* idType, const std::u16string& id) {
  request.AddParameter(u"Operation", u"ItemLookup");
  request.AddParameter(u"IdType", idType);
  request.AddEncodedParameter(u"ItemId", id, 1);
}

std::u16string SignedUrl(CEcsRequest& request) {
  std::u16string url;
  request.BuildSignedUrl(&url);
  return url;
}

}  // namespace

int BuildItemLookupRequest(CEcsRequest& request, const std::u16string& searchType, const std::u16string& text,
                           std::u16string* outType, const SearchRequestOptions& options) {
  *outType = searchType;
  if (plat::EqualsNoCaseAscii(searchType, u"ReloadWithASIN")) {
    *outType = u"ReloadWithASIN";
    AddLookup(request, u"ASIN", text);
    return 1;
  }
  // For this primary site the code tests are skipped, so a 13-digit EAN goes out as a keyword
  // search. ReloadWithASIN is settled before this and works on every site.
  if (options.primarySite != kLocaleWithoutCodes) {
    if (text.size() == 13 && AllDigits(text)) {
      *outType = u"EAN";
      AddLookup(request, u"EAN", text);
      return 0;
    }
    if (text.size() == 12 && AllDigits(text)) {
      *outType = u"UPC";
      AddLookup(request, u"UPC", text);
      return 0;
    }
    if (IsIsbn10(text)) {
      *outType = u"ISBN";
      // The store uses a book's ISBN-10 as its ASIN, so the lookup asks by ASIN while outType
      // still says ISBN.
      AddLookup(request, u"ASIN", text);
      return 1;
    }
    // A book EAN followed by a five-digit add-on.
    if (text.size() == 18 && AllDigits(text) && text.starts_with(u"978")) {
      *outType = u"EAN";
      // 978030640615751299 is looked up as 9780306406157; the add-on 51299 is dropped.
      AddLookup(request, u"EAN", text.substr(0, 13));
      return 0;
    }
  }
  request.AddParameter(u"Operation", u"ItemSearch");
  request.AddEncodedParameter(KeywordParameter(options.treatKeywordAs), text, 1);
  return 0;
}

int BuildItemSearchRequest(const WebStoreSettings& settings, const UtcClock& clock, int locale,
                           const std::u16string& searchType, const std::u16string& text, std::u16string* outType,
                           std::vector<std::u16string>* urls, const char16_t* searchIndex,
                           const SearchRequestOptions& options) {
  CEcsRequest request(settings, clock);
  request.locale = locale;
  request.AddParameter(u"ResponseGroup",
                       u"Accessories,EditorialReview,Images,ItemAttributes,ItemIds,Reviews,SalesRank,Subjects,"
                       u"Tracks,OfferFull");
  if (plat::EqualsNoCaseAscii(searchType, u"BrowseNode")) {
    *outType = u"BrowseNode";
    request.AddParameter(u"Operation", u"ItemSearch");
    request.AddParameter(u"SearchIndex", searchIndex && *searchIndex ? searchIndex : u"Books");
    request.AddParameter(u"BrowseNode", text);
    urls->assign(1, SignedUrl(request));
    return 1;
  }
  if (BuildItemLookupRequest(request, searchType, text, outType, options)) {
    urls->assign(1, SignedUrl(request));
    return 1;
  }
  urls->clear();
  struct Catalog {
    int bit;
    const char16_t* index;
  };
  constexpr std::array<Catalog, 4> kCatalogs{{{1, u"DVD"}, {2, u"Music"}, {4, u"Books"}, {8, u"VideoGames"}}};
  for (const auto& catalog : kCatalogs) {
    // searchCatalog is a bit mask: 5 gives a DVD URL, then a Books URL, and the default 15 gives
    // all four in table order. With no bit set the list stays empty.
    if (!(options.searchCatalog & catalog.bit)) continue;
    request.AddParameter(u"SearchIndex", catalog.index);
    urls->push_back(SignedUrl(request));
  }
  // The text may sit under another name, such as Author when treatKeywordAs is 1. The blended
  // search sends it as Keywords, so all five names are cleared first. This URL comes last.
  if (options.searchCatalog & 16) {
    for (const char16_t* name : {u"Keywords", u"Author", u"Artist", u"Actor", u"Director"})
      request.RemoveParameter(name);
    request.AddParameter(u"SearchIndex", u"Blended");
    // UTF-8 on every site: the low-byte mode would garble non-ASCII keywords.
    request.AddEncodedParameter(u"Keywords", text, 1);
    urls->push_back(SignedUrl(request));
  }
  return 1;
}

}  // namespace kestruneui
