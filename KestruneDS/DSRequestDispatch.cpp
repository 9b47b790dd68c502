// Answering one request, with the error pages as the fallback.
#include "DSRequest.h"
#include "IKestruneFrame.h"
#include "IResUtil.h"
#include "KestruneStoreClient.h"
#include "Reply.h"
#include "platform/resource.h"
#include "platform/taskmem.h"
#include "platform/ui/message.h"

namespace kestruneds {

// Answers one request: Parse fills m_parsed, whose source and verb pick the handler, and a reply
// still empty afterwards becomes an error page from the resources. Parse must run first because
// the handlers and TakeParameters work from what it stored. Changes are announced to the frame
// window by a posted message.
void CDSRequest::Dispatch(std::string_view text, std::string* reply) {
  if (Parse(text)) {
    if (m_parsed.source == DSSOURCE_IMPORTRESULT) {
      RetrieveImportResult(reply);
    } else if (m_parsed.verb == DSVERB_RETRIEVE) {
      Retrieve(reply);
    } else if (m_parsed.verb == DSVERB_UPDATE) {
      Update(reply);
      if (m_parsed.source != DSSOURCE_COLLECTIONNOTES) PostDataChanged();
    } else {
      PostDataChanged();  // insert and remove only announce the change
    }
  }
  if (!reply->empty() || !m_services.resUtil) return;

  const char16_t* page = m_parsed.selectionEmpty ? u"error-selempty.htm"
                         : kestrune::ConnectionLost(m_services.dataLayer) ? u"error-connection.html"
                                                 : u"error-server.html";
  BYTE* data = nullptr;
  UINT size = 0;
  if (FAILED(m_services.resUtil->LoadResourceData(m_services.resources, page, RT_HTML, &data, &size))) return;
  *reply = MakeReply("text/html", std::string_view(reinterpret_cast<const char*>(data), size));
  CoTaskMemFree(data);
}

void CDSRequest::PostDataChanged() {
  HWND window = nullptr;
  // Without a frame, `window` stays null and nothing is posted.
  if (m_services.frame) m_services.frame->GetWindowHandle(&window);
  // Posted, not sent, so the request doesn't wait for the window.
  if (window) PostMessageW(window, WM_FRAME_DATACHANGED, 0, 0);
}

SAFEARRAY* CDSRequest::TakeParameters() {
  // Elements keep the order of m_parsed.parameters; the array passes to the caller.
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(m_parsed.parameters.size()));
  VARIANT* values = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, reinterpret_cast<void**>(&values)))) return array;
  for (std::size_t i = 0; i < m_parsed.parameters.size(); ++i) {
    const DsParameter& parameter = m_parsed.parameters[i];
    values[i].vt = parameter.type;
    // The VARIANT member must match `vt`: 32-bit attachment ids go into lVal, 64-bit record ids
    // into llVal.
    if (parameter.type == VT_I4)
      values[i].lVal = static_cast<LONG>(parameter.value);
    else
      values[i].llVal = parameter.value;
  }
  SafeArrayUnaccessData(array);
  return array;
}

}  // namespace kestruneds
