/*
 * Picks the highest dotted version from a feed's enclosure elements and compares two versions.
 * Both jobs turn text into number lists with Parse, then order them with Compare. A text that
 * Parse rejects is skipped in the feed and makes the comparison false.
 */
#include "FeedVersion.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <vector>

namespace quorzad {
namespace {

std::optional<std::vector<std::uint32_t>> Parse(std::string_view text) {
  std::vector<std::uint32_t> parts;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    std::uint32_t part = 0;
    const auto [next, ec] = std::from_chars(at, end, part);
    // A sign, an empty part or a number beyond 32 bits fails here: in "1..2" the second pass
    // starts on a dot.
    if (ec != std::errc() || (next != end && *next != '.')) return std::nullopt;
    parts.push_back(part);
    at = next == end ? end : next + 1;
    if (next != end && at == end) return std::nullopt;  // a trailing dot
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

int Compare(std::vector<std::uint32_t> a, std::vector<std::uint32_t> b) {
  const std::size_t size = std::max(a.size(), b.size());
  // Without the zero padding, 1.10 would sort below 1.10.0.
  a.resize(size);
  b.resize(size);
  return a < b ? -1 : (a == b ? 0 : 1);
}

}  // namespace

std::optional<std::string> NewestFeedVersion(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  std::optional<std::string> newest;
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("enclosure")) continue;
    const std::string version = reader.attributes().value(QLatin1String("version")).toString().toStdString();
    const auto parsed = Parse(version);
    // newest holds only text that Parse has accepted, so parsing it again cannot fail.
    if (parsed && (!newest || Compare(*parsed, *Parse(*newest)) > 0)) newest = version;
  }
  // An XML error discards even a version found before it.
  if (reader.hasError()) return std::nullopt;
  return newest;
}

bool IsNewerVersion(std::string_view candidate, std::string_view installed) {
  const auto a = Parse(candidate);
  const auto b = Parse(installed);
  return a && b && Compare(*a, *b) > 0;
}

}  // namespace quorzad
