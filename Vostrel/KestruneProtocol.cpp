/*
 * Connects the "kestrune" scheme to a web profile and offers a blocking call that posts a body to
 * the data server and returns the reply's type and text.
 */
#include "KestruneProtocol.h"

#include <QUrl>
#include <QWebEngineProfile>

#include <chrono>

#include "PipeClient.h"
#include "SchemeHandler.h"

namespace vostrel {
namespace {

constexpr auto kSendLimit = std::chrono::seconds(5);

}  // namespace

HRESULT CKestruneProtocol::InstallOn(QWebEngineProfile* profile) {
  if (!profile) return E_POINTER;
  // A profile that already has a handler keeps it, so repeated calls succeed without adding
  // another.
  if (!profile->urlSchemeHandler("kestrune")) profile->installUrlSchemeHandler("kestrune", new CSchemeHandler(profile));
  return S_OK;
}

HRESULT CKestruneProtocol::Send(const char16_t* url, const char* body, ULONG bodySize, BSTR* mimeType, BSTR* text) {
  // A null body is accepted only with size 0.
  if (!url || !mimeType || !text || (bodySize > 0 && !body)) return E_POINTER;
  const QUrl address(QString::fromUtf16(url));
  const std::optional<std::string> path = IsDataServerUrl(address) ? RequestPath(address) : std::nullopt;
  if (!path) return E_INVALIDARG;
  // The length counts every byte that is sent.
  std::string request = "POST " + *path + "\nContent-Length: " + std::to_string(bodySize) + "\n\n";
  request.append(body ? body : "", bodySize);
  const Exchange reply = RunRequest(request, -1, std::chrono::steady_clock::now() + kSendLimit);
  // An empty reply counts as failure, and both output strings are then left unset.
  if (reply.stopped || reply.body.empty()) return E_FAIL;
  *mimeType = plat::AllocBstr(plat::Utf8ToUtf16(reply.mimeType));
  *text = plat::AllocBstr(plat::Utf8ToUtf16(reply.body));
  return S_OK;
}

}  // namespace vostrel
