#include "FilmSite.h"

#include <charconv>
#include <fstream>
#include <iterator>

#include "platform/text.h"

namespace kestruneui {
namespace {

constexpr std::size_t npos = std::string::npos;

// Pages are widened byte for byte.
std::u16string Widen(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (unsigned char c : bytes) text += static_cast<char16_t>(c);
  return text;
}

std::u16string CutBefore(std::u16string_view text, char16_t mark) {
  const auto at = text.find(mark);
  return std::u16string(at != std::u16string_view::npos && at > 0 ? text.substr(0, at) : text);
}

void AppendEncoded(std::u16string* out, std::u16string_view word) {
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char byte : plat::Utf16ToUtf8(word)) {
    const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
    if (plain) {
      *out += static_cast<char16_t>(byte);
    } else {
      *out += u'%';
      *out += static_cast<char16_t>(kHex[byte >> 4]);
      *out += static_cast<char16_t>(kHex[byte & 15]);
    }
  }
}

}  // namespace

void FilmPage::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  page_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::u16string> FilmPage::FirstTitleId(int section) const {
  const char* heading = section == 0 ? "Titles (Exact Matches)" : "Popular Titles";
  std::size_t at = page_.find(heading);
  if (at == npos) return std::nullopt;
  at = page_.find("</td><td valign=\"top\">", at);
  if (at == npos) return std::nullopt;
  constexpr std::string_view kLink = "<a href=\"/title/";
  at = page_.find(kLink, at);
  if (at == npos) return std::nullopt;
  const std::size_t idStart = at + kLink.size();
  const std::size_t quote = page_.find('"', idStart);
  if (quote == npos) return std::nullopt;
  const std::size_t close = page_.find("</a>", quote + 1);
  if (close == npos || page_.find("\">", quote + 1) == npos) return std::nullopt;
  const std::size_t open = page_.find('(', close);
  if (open != npos && page_.find(')', open) == npos) return std::nullopt;
  return Widen(std::string_view(page_).substr(idStart, quote - idStart));
}

std::u16string FilmPage::ExtractField(std::string_view marker, const char* start, const char* end) const {
  std::size_t at = page_.find(marker);
  if (at == npos) return {};
  at += marker.size();
  if (start && end) {
    const std::size_t startAt = page_.find(start, at);
    if (startAt == npos) return {};
    std::size_t begin = startAt + std::char_traits<char>::length(start);
    while (begin < page_.size() && (page_[begin] == '\r' || page_[begin] == '\n')) ++begin;
    const std::size_t endAt = page_.find(end, begin);
    if (endAt == npos) return {};
    return Widen(std::string_view(page_).substr(begin, endAt - begin));
  }
  // The value starts at the second byte after the marker.
  std::size_t begin = at + 1;
  while (begin < page_.size() && std::string_view(" \t\r\n").find(page_[begin]) != npos) ++begin;
  if (begin >= page_.size()) return {};
  const std::size_t endAt = page_.find_first_of("\r\n<", begin);
  if (endAt == npos) return {};
  return Widen(std::string_view(page_).substr(begin, endAt - begin));
}

FilmTitleFields FilmPage::TitleFields() const {
  FilmTitleFields fields;
  fields.rating = ExtractField("<h5>User Rating:</h5>", "<b>", "</b>");
  fields.genre = ExtractField("<h5>Genre:</h5>", "/\">", "</a>");
  fields.plot = ExtractField("<h5>Plot:</h5>", nullptr, nullptr);
  fields.awards = ExtractField("<h5>Awards:</h5>", nullptr, nullptr);
  fields.soundMix = ExtractField("<h5>Sound Mix:</h5>", "\">", "</a>");
  fields.locations = ExtractField("<h5>Filming Locations:</h5>", "\">", "</a>");
  return fields;
}

std::u16string FilmSearchText(std::u16string_view title) {
  const std::u16string cut(plat::Trim(CutBefore(CutBefore(title, u'('), u'[')));
  std::vector<std::u16string> words;
  for (const std::u16string& word : plat::Split(cut, u" ", plat::EmptyParts::Keep))
    AppendEncoded(&words.emplace_back(), word);
  return plat::Join(words, u"+");
}

std::int32_t FilmRatingTenths(std::u16string_view rating) {
  const std::string bytes = plat::Utf16ToUtf8(CutBefore(rating, u'/'));
  double value = 0;
  const char* first = bytes.data();
  while (first < bytes.data() + bytes.size() && (*first == ' ' || *first == '\t')) ++first;
  const auto result = std::from_chars(first, bytes.data() + bytes.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc() || !(value * 10 < 2147483648.0) || !(value * 10 > -2147483649.0)) return 0;
  return static_cast<std::int32_t>(value * 10);
}

}  // namespace kestruneui
