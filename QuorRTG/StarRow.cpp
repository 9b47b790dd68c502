/*
 * Plain arithmetic that splits a rating into star counts and finds how many stars begin within a
 * row.
 */
#include "StarRow.h"

#include <algorithm>

namespace QuorRTG {

StarRow ComputeStarRow(float rating, float maximum) {
  // Written as a negation so that NaN is turned away too.
  if (!(maximum > 0)) return {};
  float r = std::min(rating, maximum);
  if (!(r > 0)) r = 0;
  StarRow row;
  row.full = static_cast<int>(r);
  row.half = r - static_cast<float>(row.full) > 0 ? 1 : 0;
  // A rating of 2.5 out of 5 gives 2 full, 1 half and 5 - 2 - 1 = 2 empty.
  row.empty = std::max(0, static_cast<int>(maximum) - row.full - row.half);
  return row;
}

int StarsThatFit(int width, int side, int spacing) {
  if (width <= 0 || side <= 0) return 0;
  // The wide type keeps the sum from overflowing, and the minimum of 1 keeps a negative spacing
  // from giving a zero or negative divisor.
  const long long step = std::max(1LL, static_cast<long long>(side) + spacing);
  return static_cast<int>((width + step - 1) / step);
}

}  // namespace QuorRTG
