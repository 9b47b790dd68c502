#include "PgLogin.h"

#include "platform/format.h"
#include "platform/resource.h"

namespace kestrunedlpg {
namespace {

constexpr int kLowestServerVersion = 80300;
constexpr UINT kServerTooOldText = 3045;

std::vector<std::u16string_view> SplitSkippingEmpty(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) end = text.size();
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::u16string VersionText(int version) {
  std::u16string text;
  plat::Format(text, u"%d.%d.%d", version / 10000, version % 10000 / 100, version % 100);
  return text;
}

}  // namespace

ConnectionParts SplitConnectionText(const char16_t* text) {
  ConnectionParts parts;
  if (!text) return parts;
  const auto pieces = SplitSkippingEmpty(text, u'\t');
  std::u16string* targets[] = {&parts.conninfo, &parts.user, &parts.password, &parts.importPath};
  for (std::size_t i = 0; i < pieces.size() && i < std::size(targets); ++i) *targets[i] = pieces[i];
  parts.any = !pieces.empty();
  return parts;
}

std::u16string ServerTooOldMessage(int serverVersion, HMODULE resources) {
  if (serverVersion >= kLowestServerVersion) return {};
  const std::u16string lowest = VersionText(kLowestServerVersion);
  const std::u16string server = VersionText(serverVersion);
  std::u16string message;
  if (!plat::Format(message, plat::LoadResString(resources, kServerTooOldText), lowest.c_str(), server.c_str()))
    message = lowest + u" > " + server;
  return message;
}

}  // namespace kestrunedlpg
