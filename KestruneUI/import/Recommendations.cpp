/*
 * Finds the row of a menu command by binary search in a constant table sorted by command. The
 * result points into that table, so the row and its strings stay valid for the whole run and
 * nobody frees them. The command numbers have gaps, which is why a command cannot be turned into
 * an index by subtraction.
 */
#include "Recommendations.h"

#include <algorithm>
#include <iterator>

namespace kestruneui {
namespace {

// Ordered by command.
constexpr RecommendedCategory kCategories[] = {
    {40166, u"283155", u"Books", 0},
    {40167, u"549028", u"Books", 0},
    {40168, u"45", u"Books", 0},
    {40172, u"359372011", u"Music", 0},
    {40173, u"678550011", u"Music", 0},
    {40174, u"15879971", u"Music", 0},
    {40175, u"193640011", u"Video", 0},
    {40176, u"193642011", u"Video", 0},
    {40177, u"130", u"Video", 0},
    {40178, u"173580", u"Video", 0},
    {40179, u"163414", u"Video", 0},
    {40180, u"508532", u"Video", 0},
    {40181, u"12917411", u"Video", 0},
    {40182, u"14210751", u"VideoGames", 0},
    {40183, u"14220161", u"VideoGames", 0},
    {40184, u"14218901", u"VideoGames", 0},
    {40185, u"11075831", u"VideoGames", 0},
    {40186, u"11075221", u"VideoGames", 0},
    {40187, u"229575", u"VideoGames", 0},
    {40192, u"154606011", u"Books", 0},
    {40193, u"13762391", u"Books", 1},
    {40194, u"16231791", u"Books", 1},
    {40195, u"297457", u"Music", 1},
    {40196, u"336940011", u"Music", 1},
    {40197, u"501888", u"Music", 1},
    {40198, u"383380011", u"Video", 1},
    {40199, u"573412", u"Video", 1},
    {40200, u"344757011", u"Video", 1},
    {40201, u"342350011", u"Video", 1},
    {40202, u"655852", u"Video", 1},
    {40203, u"16423381", u"VideoGames", 1},
    {40204, u"15826471", u"VideoGames", 1},
    {40205, u"16423401", u"VideoGames", 1},
    {40206, u"13821481", u"VideoGames", 1},
    {40207, u"13821451", u"VideoGames", 1},
    {40208, u"16292011", u"VideoGames", 1},
    {40209, u"299956", u"Books", 2},
    {40210, u"290380", u"Music", 2},
    {40211, u"284266", u"Video", 2},
    {40212, u"301052", u"VideoGames", 2},
    {40213, u"465392", u"Books", 3},
    {40214, u"561956", u"Music", 3},
    {40215, u"403507011", u"Video", 3},
    {40216, u"689132", u"VideoGames", 3},
    {40217, u"637394", u"VideoGames", 3},
    {40218, u"916520", u"Books", 4},
    {40219, u"916514", u"Music", 4},
    {40220, u"917972", u"Video", 4},
    {40221, u"3198031", u"VideoGames", 4},
    {40222, u"301061", u"Books", 5},
    {40223, u"301062", u"Music", 5},
    {40224, u"405322", u"Video", 5},
    {40225, u"530490", u"VideoGames", 5},
};

}  // namespace

const RecommendedCategory* FindRecommendedCategory(int command) {
  // The search halves the table by command, so a row added out of order could hide itself or
  // others without an error. It stops at the first row whose command is not below the one asked
  // for.
  const auto* row = std::lower_bound(std::begin(kCategories), std::end(kCategories), command,
                                     [](const RecommendedCategory& r, int c) { return r.command < c; });
  // The end test comes first because 40226 lands past the last row, which must not be read. 40170
  // lands on the row of 40172, and the comparison turns that near miss into null.
  return row != std::end(kCategories) && row->command == command ? row : nullptr;
}

}  // namespace kestruneui
