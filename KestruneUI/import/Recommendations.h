#pragma once
// The recommended web-store categories: menu commands that name a browse
// node with its search index on one of the six store sites.
namespace kestruneui {

struct RecommendedCategory {
  int command;
  const char16_t* browseNode;
  const char16_t* searchIndex;
  int site;
};

// The row of a menu command; null for 0, the ids the table lacks and
// anything outside its range.
const RecommendedCategory* FindRecommendedCategory(int command);

}  // namespace kestruneui
