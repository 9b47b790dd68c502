#pragma once
// Which web-store request an import search sends: an item search for a
// browse node, a lookup by code or a keyword search per selected catalogue.
#include <string>
#include <vector>

#include "EcsRequest.h"

namespace kestruneui {

// The option values the decision reads, taken at the time of use.
struct SearchRequestOptions {
  int primarySite = 0;     // the engine's primary site
  int searchCatalog = 15;  // ImportSearchCatalog bits
  int treatKeywordAs = 0;  // ImportTreatKeywordAs
};

// Adds a lookup or keyword search to the request; 1 when it is complete with
// one URL and needs no SearchIndex.
int BuildItemLookupRequest(CEcsRequest& request, const std::u16string& searchType, const std::u16string& text,
                           std::u16string* outType, const SearchRequestOptions& options);

// The URLs one search sends to one locale, in download order.
int BuildItemSearchRequest(const WebStoreSettings& settings, const UtcClock& clock, int locale,
                           const std::u16string& searchType, const std::u16string& text, std::u16string* outType,
                           std::vector<std::u16string>* urls, const char16_t* searchIndex,
                           const SearchRequestOptions& options);

}  // namespace kestruneui
