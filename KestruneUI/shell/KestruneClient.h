#pragma once
// The user-interface client: the component object that creates the view
// controllers and the control pool, and the child window of the main frame
// that holds and lays out the library views.
#include <QPointer>

#include "IFramePainter.h"
#include "IKestruneClient.h"
#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "ISysInfo.h"
#include "QuorPtr.h"

namespace kestruneui {

class CClientWindow;

// What the client window reads and calls: the objects the client holds and
// the option cells it reads and writes in place.
struct ClientServices {
  IKestruneFrame* frame = nullptr;
  IKestruneInfo* info = nullptr;
  ISysInfo* sysInfo = nullptr;
  HMODULE resources = nullptr;
  // Released in the reverse order: painter, pool, tag, list, tree.
  quor::RootPtr<IKestruneTreeController> treeController;
  quor::RootPtr<IKestruneItemListController> listController;
  quor::RootPtr<IKestruneTagController> tagController;
  quor::RootPtr<IKestruneCtlPool> pool;
  quor::RootPtr<IFramePainter> painter;

  int textHeight = 0;  // h
  int isXP = 0;
  int* paneWidth1 = nullptr;
  int* paneWidth2 = nullptr;
  int* organizeMode = nullptr;
  int* viewType = nullptr;
  int* detailMode = nullptr;
  int* libraryOpen = nullptr;
  int* edition = nullptr;

  // Cells that stand in for options the store did not give.
  int fallbackCells[7] = {18000, 55000, 0, 0, 0, 0, 0};
};

class CKestruneClient : public IKestruneClient, public CQuorObjectRoot {
public:
  CKestruneClient();
  ~CKestruneClient();

  HRESULT Create() override;
  HRESULT GetWindow(HWND* window) override;
  HRESULT PreTranslateMessage(MSG* msg) override;

private:
  ClientServices m_services;
  QPointer<CClientWindow> m_window;
};

}  // namespace kestruneui
