#pragma once
// How many full, half and empty stars a rating shows.
namespace QuorRTG {

struct StarRow {
  int full = 0;
  int half = 0;
  int empty = 0;
  friend bool operator==(const StarRow&, const StarRow&) = default;
};

// The rating is taken up to the maximum (and as 0 when not above 0): its whole
// part in full stars, one half star for a remaining fraction, then empty stars
// up to the whole part of the maximum.
StarRow ComputeStarRow(float rating, float maximum);

// How many stars of the side and spacing start inside a row `width` wide.
int StarsThatFit(int width, int side, int spacing);

}  // namespace QuorRTG
