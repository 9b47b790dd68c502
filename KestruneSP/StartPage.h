#pragma once
// The library's start page: its variables filled from the open library.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrunesp {

// The start page with every variable replaced by its value, each written as
// JavaScript string content (the page reads them inside string literals).
std::string FillStartPage(std::string_view page);

// Pairs of name and count, most first (equal counts by name in byte order),
// at most 25, each "name\tcount", joined by tabs.
std::string RankedList(std::vector<std::pair<std::string, int>> pairs);

}  // namespace kestrunesp
