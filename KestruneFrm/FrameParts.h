#pragma once
// What the frame object holds and its window uses: the components it made,
// the ones it found, the option cells and the layout values.
#include <QFont>

#include <string>

#include "IFramePainter.h"
#include "IKestruneClient.h"
#include "IKestruneCtlPool.h"
#include "IKestruneDataLayer.h"
#include "IKestruneDataLayerHistory.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneDlgPool.h"
#include "IKestruneFrameNav.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestrunePipeServer.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTheme.h"
#include "IKestruneTreeController.h"
#include "IStringUtil.h"
#include "ISysInfo.h"
#include "IVisualStyleMan.h"
#include "IWindowEnhancer.h"
#include "IZlib.h"
#include "QuorPtr.h"

namespace kestrunefrm {

// The option cells the frame reads and writes; each points at a harmless
// cell of its own until the options store gives the real one.
struct FrameCells {
  int* organizeMode;
  int* viewType;
  int* tagModeSort;
  int* statusModeSort;
  int* quickviewSort;
  int* imageSizePixels;
  int* detailMode;
  int* showItemsInSub;
  int* edition;
  int* fullScreen;
  int* doubleClickBehavior;
  int* readOnly;
  int* libraryOpen;
};

struct FrameParts {
  HMODULE resources = nullptr;
  // Made by the frame, in the order of their creation; released in the
  // destructor's order.
  quor::RootPtr<IKestruneInfo> info;
  quor::RootPtr<IFramePainter> painter;
  quor::RootPtr<ISysInfo> sysInfo;
  quor::RootPtr<IWindowEnhancer> enhancer;  // optional
  quor::RootPtr<IKestruneTheme> theme;
  quor::RootPtr<IKestruneClient> client;
  quor::RootPtr<IKestruneDlgPool> dialogs;
  quor::RootPtr<IKestruneDataLayer> layer;
  quor::RootPtr<IKestruneSQL> sql;
  quor::RootPtr<IKestruneDataLayerHistory> history;
  quor::RootPtr<IKestruneDataLayerInfo> fields;
  quor::RootPtr<IKestrunePipeServer> server;
  quor::RootPtr<IRoot> scriptBridge;  // optional
  quor::RootPtr<IVisualStyleMan> styles;
  quor::RootPtr<IStringUtil> strings;
  quor::RootPtr<IZlib> zlib;  // optional
  quor::RootPtr<IKestruneFrameNav> navigation;
  // Found, not owned: the client publishes them.
  IKestruneCtlPool* pool = nullptr;
  IKestruneTagController* tagController = nullptr;
  IKestruneTreeController* treeController = nullptr;
  IKestruneItemListController* listController = nullptr;

  FrameCells cells{};
  int fallbackCells[13] = {};
  bool composition = false;
  int textHeight = 16;
  QFont frameFont;
  std::u16string productName;
};

}  // namespace kestrunefrm
