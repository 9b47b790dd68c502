#pragma once
// CKestruneExternalDispatch: the script bridge of the system's pages.
#include "DispDynImpl.h"
#include "IKestruneExternalDispatch.h"
#include "IKestruneProtocol.h"
#include "QuorPtr.h"

namespace kestrunesp {

class CKestruneExternalDispatch : public IKestruneExternalDispatch, public CQuorObjectRoot {
public:
  CKestruneExternalDispatch() : m_dispatch(this) {}

  HRESULT GetDispatch(IDispatch** dispatch) override;
  HRESULT HandlePrompt(const char16_t* origin, const char16_t* text, BSTR* answer) override;
  HRESULT ShimScript(BSTR* script) override;

  // The methods offered to scripts. Those without a result reach the frame
  // window queued, after the page's call has returned, so the menus and
  // dialogs they open never run while the page waits.
  void OpenItemLinkMenu();
  VARIANT_BOOL ImportResult_Select(LONG index, VARIANT_BOOL state);
  void ReplaceImage(LONG unused, BSTR text, LONG picture);
  void ImportImage(LONG unused);
  void RemoveImage(LONG unused, LONG picture);
  void ExecuteID(LONG command);

  static const DispEntry<CKestruneExternalDispatch>* Table();

private:
  // The answer of an update request, forwarded to the data server.
  std::u16string Update(const std::u16string& url, const std::string& body);

  IDispDynImpl<CKestruneExternalDispatch> m_dispatch;
  quor::RootPtr<IKestruneProtocol> m_protocol;  // made on the first update
};

}  // namespace kestrunesp
