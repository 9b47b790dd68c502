/*
 * Lets page script call a fixed set of host methods through text prompts. HandlePrompt takes a
 * prompt that starts with the bridge marker, checks its origin and reads the rest as JSON. A
 * "call" request goes through CallMethod to the dispatch table, an "update" request through Update
 * to the protocol object, and both are answered with JSON text. Methods aimed at the frame window
 * only queue a message, while ImportResult_Select returns a value to the script. ShimScript
 * supplies the page's side with the same marker filled in.
 */
#include "ExternalDispatch.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <cmath>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "KestrunePseudoUrl.h"
#include "QuorPublished.h"
#include "platform/ui/message.h"

namespace kestrunesp {
namespace {

constexpr std::size_t kMaxUpdateBody = 1024 * 1024;
using Self = CKestruneExternalDispatch;

// Script reaches these rows by name. DispMethod derives the argument types from each member's
// signature, so parameters must be LONG, VARIANT_BOOL or BSTR, the types kVarType maps, and Invoke
// takes at most eight. The row without a thunk ends the table searches and must stay last.
const DispEntry<Self> kMethods[] = {
    DispMethod<&Self::OpenItemLinkMenu>(u"OpenItemLinkMenu", 1),
    DispMethod<&Self::ImportResult_Select>(u"ImportResult_Select", 2),
    DispMethod<&Self::ReplaceImage>(u"ReplaceImage", 3),
    DispMethod<&Self::ImportImage>(u"ImportImage", 4),
    DispMethod<&Self::RemoveImage>(u"RemoveImage", 5),
    DispMethod<&Self::ExecuteID>(u"ExecuteID", 6),
    {nullptr, 0, 0, VT_EMPTY, 0, nullptr, nullptr},
};

// Sends a message to the frame window once control is back in the event
// loop; the window is looked up at that moment. `text`, when given, goes as
// a BSTR in lParam, valid during the call.
void SendToFrameLater(UINT message, WPARAM wParam, std::optional<std::u16string> text = std::nullopt) {
  // The queued connection returns to the caller before the frame sees the message, so no result
  // can come back. If the frame or its window is gone by then, the message is dropped.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [message, wParam, text = std::move(text)] {
        auto* frame = quor::Find<IKestruneFrame>();
        HWND window = nullptr;
        if (!frame || FAILED(frame->GetWindowHandle(&window)) || !window) return;
        plat::BstrHolder bstr(text ? plat::AllocBstr(*text) : nullptr);
        SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(bstr.get()));
      },
      Qt::QueuedConnection);
}

// Only scheme and host are compared, so this serves both a bare origin and a full address with a
// path.
bool IsSystemOrigin(const QUrl& url) {
  return url.scheme() == QLatin1String("kestrune") && url.host() == QLatin1String(DATA_SERVER_HOST);
}

QString Json(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// The cast through uint32 keeps the code positive in JSON: 0x80004005 is sent as 2147500037, not
// as a negative number.
QString Error(HRESULT hr, const QString& message) {
  return Json({{"error", static_cast<qint64>(static_cast<std::uint32_t>(hr))}, {"message", message}});
}

// A script value as a call argument; false for objects and arrays.
bool ToVariant(const QJsonValue& value, VARIANT* out) {
  VariantInit(out);
  switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return true;
    case QJsonValue::Bool:
      out->vt = VT_BOOL;
      out->boolVal = value.toBool() ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case QJsonValue::Double: {
      const double number = value.toDouble();
      // Whole numbers up to 2147483647 in size become VT_I4; 1.5 or 2147483648 stays a double.
      if (number == std::trunc(number) && std::abs(number) <= 2147483647.0) {
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(number);
      } else {
        out->vt = VT_R8;
        out->dblVal = number;
      }
      return true;
    }
    case QJsonValue::String:
      out->vt = VT_BSTR;
      out->bstrVal = plat::AllocBstr(value.toString().toStdU16String());
      return true;
    default: return false;
  }
}

// A void method leaves its result empty, which the script receives as null.
QJsonValue FromVariant(const VARIANT& value) {
  switch (value.vt) {
    case VT_BOOL: return value.boolVal != VARIANT_FALSE;
    case VT_I4: return static_cast<qint64>(value.lVal);
    case VT_BSTR: return QString::fromStdU16String(std::u16string(plat::BstrView(value.bstrVal)));
    default: return QJsonValue::Null;
  }
}

QString CallMethod(IDispatch* dispatch, const QString& name, const QJsonArray& arguments) {
  const std::u16string method = name.toStdU16String();
  const char16_t* names[] = {method.c_str()};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = dispatch->GetIDsOfNames(u"", names, 1, 0, &id);
  if (FAILED(hr)) return Error(hr, "Unknown method " + name + ".");
  // Last argument first, as Invoke takes them.
  std::vector<plat::VariantHolder> values(static_cast<std::size_t>(arguments.size()));
  // With three arguments, the first goes to index 2 and the last to index 0. These are plain
  // copies that share their strings with `values`, so `values` has to outlive the Invoke call.
  std::vector<VARIANT> reversed(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!ToVariant(arguments[static_cast<qsizetype>(i)], &values[i]))
      return Error(DISP_E_TYPEMISMATCH, "Unsupported argument for " + name + ".");
    reversed[values.size() - 1 - i] = values[i];
  }
  DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  plat::VariantHolder result;
  hr = dispatch->Invoke(id, u"", 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
  if (FAILED(hr)) return Error(hr, "The call of " + name + " failed.");
  return Json({{"result", FromVariant(result)}});
}

}  // namespace

const DispEntry<Self>* Self::Table() { return kMethods; }

HRESULT Self::GetDispatch(IDispatch** dispatch) {
  if (!dispatch) return E_POINTER;
  *dispatch = &m_dispatch;
  return S_OK;
}

HRESULT Self::HandlePrompt(const char16_t* origin, const char16_t* text, BSTR* answer) {
  if (!text || !answer) return E_POINTER;
  const std::u16string_view prompt(text);
  const std::u16string_view marker(KESTRUNE_BRIDGE_MARKER);
  // S_FALSE tells the caller that this is an ordinary prompt and not a bridge request; `answer` is
  // left untouched.
  if (prompt.substr(0, marker.size()) != marker) return S_FALSE;
  // Checked on every call, against the origin the engine reports.
  if (!origin || !IsSystemOrigin(QUrl(QString::fromUtf16(origin)))) return E_ACCESSDENIED;

  // Text that is not a JSON object yields an empty object and ends in the "Not a bridge call."
  // reply. From here on failures travel inside the JSON, and the method itself returns S_OK.
  const QJsonObject request =
      QJsonDocument::fromJson(QString::fromUtf16(prompt.data() + marker.size(),
                                                 static_cast<qsizetype>(prompt.size() - marker.size()))
                                  .toUtf8())
          .object();
  QString reply;
  if (request.value("call").isString()) {
    reply = CallMethod(&m_dispatch, request.value("call").toString(), request.value("args").toArray());
  } else if (request.value("update").isString()) {
    // The limit applies to the UTF-8 bytes, not to characters; a body of exactly 1048576 bytes
    // still passes. A missing body is sent as empty.
    const std::string body = request.value("body").toString().toStdString();
    reply = body.size() > kMaxUpdateBody
                ? Error(E_INVALIDARG, "The request is larger than 1 MiB.")
                : QString::fromStdU16String(Update(request.value("update").toString().toStdU16String(), body));
  } else {
    reply = Error(E_INVALIDARG, "Not a bridge call.");
  }
  *answer = plat::AllocBstr(reply.toStdU16String());
  return S_OK;
}

std::u16string Self::Update(const std::u16string& url, const std::string& body) {
  // HandlePrompt has checked the calling page; this checks the address asked for, which comes from
  // the request itself.
  if (!IsSystemOrigin(QUrl(QString::fromStdU16String(url))))
    return Error(E_INVALIDARG, "Not an address of the data service.").toStdU16String();
  // Created on first use and kept for later updates. If creation fails, the next update tries
  // again.
  if (!m_protocol) m_protocol = quor::CreateObject<IKestruneProtocol>(u"Vostrel", u"IKestruneProtocol");
  plat::BstrHolder type, text;
  const HRESULT hr = m_protocol ? m_protocol->Send(url.c_str(), body.data(), static_cast<ULONG>(body.size()),
                                                   type.out(), text.out())
                                : E_FAIL;
  if (FAILED(hr)) return Error(hr, "No reply from the data service.").toStdU16String();
  return Json({{"status", 200},
               {"type", QString::fromStdU16String(std::u16string(type.view()))},
               {"text", QString::fromStdU16String(std::u16string(text.view()))}})
      .toStdU16String();
}

HRESULT Self::ShimScript(BSTR* script) {
  if (!script) return E_POINTER;
  QFile file(QStringLiteral(":/kestrunesp/bridge-shim.js"));
  if (!file.open(QIODevice::ReadOnly)) return E_FAIL;
  // Writing the marker as a one-element JSON array leaves quoting and escaping to Qt. The
  // placeholder expression is replaced by an array of the same form, still indexed with [0], so
  // the script reads the marker as a string.
  const QString marker = QString::fromUtf8(
      QJsonDocument(QJsonArray{QString::fromUtf16(KESTRUNE_BRIDGE_MARKER)}).toJson(QJsonDocument::Compact));
  QString text = QString::fromUtf8(file.readAll());
  text.replace(QLatin1String("[\"__MARKER__\"][0]"), marker + "[0]");
  *script = plat::AllocBstr(text.toStdU16String());
  return S_OK;
}

void Self::OpenItemLinkMenu() { SendToFrameLater(WM_FRAME_ITEMLINKMENU, 0); }

// Passes the address of a local, so the pane can overwrite the requested state, and the script
// gets back whatever it holds afterwards. Without a pool or pane window the state is returned
// unchanged.
VARIANT_BOOL Self::ImportResult_Select(LONG index, VARIANT_BOOL state) {
  VARIANT_BOOL value = state;
  auto* pool = quor::Find<IKestruneCtlPool>();
  HWND pane = nullptr;
  if (pool && SUCCEEDED(pool->GetControlWindow(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, &pane)))
    pool->SendControlMessage(CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE, UWM_PANE_IMPORTRESULT, static_cast<WPARAM>(index),
                             reinterpret_cast<LPARAM>(&value));
  return value;
}

// The text is copied because the argument's BSTR belongs to the running call, while the message
// goes out after that call has ended.
void Self::ReplaceImage(LONG, BSTR text, LONG picture) {
  SendToFrameLater(WM_FRAME_REPLACEIMAGE, static_cast<WPARAM>(picture), std::u16string(plat::BstrView(text)));
}

void Self::ImportImage(LONG) { SendToFrameLater(WM_FRAME_IMPORTIMAGE, 0); }

void Self::RemoveImage(LONG, LONG picture) { SendToFrameLater(WM_FRAME_REMOVEIMAGE, static_cast<WPARAM>(picture)); }

// Only the low word is passed, so the high word of wParam, the notification code in WM_COMMAND, is
// 0 as for a menu command: 65537 is sent as 1.
void Self::ExecuteID(LONG command) { SendToFrameLater(WM_COMMAND, LOWORD(static_cast<std::uint32_t>(command))); }

}  // namespace kestrunesp
