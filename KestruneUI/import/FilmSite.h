#pragma once
// Reading the film site's pages: the first title of a search page, and the
// rating, genre, plot, awards, sound mix and filming locations of a title
// page, all found by fixed text markers.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestruneui {

struct FilmTitleFields {
  std::u16string rating;
  std::u16string genre;
  std::u16string plot;
  std::u16string awards;
  std::u16string soundMix;
  std::u16string locations;
};

class FilmPage {
public:
  // Reads the whole file; a missing file gives an empty page.
  void Load(const std::filesystem::path& file);
  void SetText(std::string text) { page_ = std::move(text); }

  // The title id of the first entry of a section (0 exact matches, 1
  // popular titles), when the page has one.
  std::optional<std::u16string> FirstTitleId(int section) const;
  FilmTitleFields TitleFields() const;
  // One field: without start and end texts the line after the marker.
  std::u16string ExtractField(std::string_view marker, const char* start, const char* end) const;

private:
  std::string page_;
};

// The search text of a title: cut before "(" and "[", trimmed, blanks as
// "+"; every word percent-encoded as UTF-8. Empty when nothing is left.
std::u16string FilmSearchText(std::u16string_view title);

// The rating text as tenths: "7.5/10" gives 75, no number gives 0.
std::int32_t FilmRatingTenths(std::u16string_view rating);

}  // namespace kestruneui
