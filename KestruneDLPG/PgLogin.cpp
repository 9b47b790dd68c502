#include "PgLogin.h"

#include <cstdio>

#include "IStringUtil.h"
#include "KestrunePassword.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/taskmem.h"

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

std::string HashPassword(std::u16string_view password) {
  IStringUtil* util = nullptr;
  if (FAILED(QuorCreate(u"QuorRTU", u"IStringUtil", &util))) return {};
  const std::u16string salted = std::u16string(password) + kestrune::kPasswordSalt;
  BYTE* digest = nullptr;
  int length = 0;
  std::string hex;
  // The MD5 input is the UTF-16LE bytes of the text.
  std::string bytes;
  for (const char16_t unit : salted) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  if (SUCCEEDED(util->MD5(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()), &digest,
                          &length))) {
    char pair[3];
    for (int i = 0; i < length; ++i) {
      std::snprintf(pair, sizeof pair, "%02x", digest[i]);
      hex += pair;
    }
  }
  CoTaskMemFree(digest);
  util->Release();
  return hex;
}

std::vector<UserEntry> ParseUserList(std::u16string_view list) {
  std::vector<UserEntry> users;
  for (const std::u16string_view line : SplitSkippingEmpty(list, u'\n')) {
    const std::size_t tab = line.find(u'\t');
    if (tab == std::u16string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
    users.push_back({std::u16string(line.substr(0, tab)), std::u16string(line.substr(tab + 1))});
  }
  return users;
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
