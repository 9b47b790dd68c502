#pragma once
// The objects one request works with: the published references (plain
// pointers, no reference taken) and the utility objects made for it.
#include <memory>

#include "QuorCom.h"
#include "QuorPtr.h"

class IKestruneDataLayer;
class IKestruneSQL;
class IKestruneInfo;
class IKestruneTheme;
class IKestruneItemListController;
class IKestruneFrame;
class IKestruneDataWorker;
class IKestruneRecord;
class IStringUtil;
class IResUtil;

namespace kestruneds {

struct DsServices {
  IKestruneDataLayer* dataLayer = nullptr;
  IKestruneSQL* sql = nullptr;
  IKestruneInfo* info = nullptr;
  IKestruneTheme* theme = nullptr;
  IKestruneItemListController* itemList = nullptr;
  IKestruneFrame* frame = nullptr;
  IStringUtil* stringUtil = nullptr;
  IResUtil* resUtil = nullptr;
  HMODULE resources = nullptr;
};

using quor::CreateObject;
using quor::RootPtr;

// Finds the published references and makes the utility objects of one
// request; releases what it made when it goes.
class DsServiceScope {
public:
  DsServiceScope();
  ~DsServiceScope();
  const DsServices& Services() const { return m_services; }

private:
  RootPtr<IStringUtil> m_stringUtil;
  RootPtr<IResUtil> m_resUtil;
  DsServices m_services;
};

}  // namespace kestruneds
