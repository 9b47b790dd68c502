#pragma once
// The objects one request works with: the published references (plain
// pointers, no reference taken) and the utility objects made for it.
#include <memory>

#include "QuorCom.h"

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

struct RootReleaser {
  void operator()(IRoot* object) const {
    if (object) object->Release();
  }
};
// Owns one reference to a component object.
template <class T>
using RootPtr = std::unique_ptr<T, RootReleaser>;

template <class T>
RootPtr<T> CreateObject(const char16_t* module, const char16_t* interfaceName) {
  T* object = nullptr;
  QuorCreate(module, interfaceName, &object);
  return RootPtr<T>(object);
}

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
