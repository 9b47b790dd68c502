#pragma once
// The page-resource provider: resources of the resource library for the web
// views and the library's start page. One object serves one request.
#include "IKestruneResUtil.h"

namespace kestrunesp {

class CKestruneResUtil : public IKestruneResUtil, public CQuorObjectRoot {
public:
  CKestruneResUtil();

  HRESULT GetResource(const char16_t* path, BYTE** data, int* size) override;
  HRESULT GetPage(const char16_t* name, int mode, char** text) override;

private:
  HMODULE m_resources = nullptr;
};

}  // namespace kestrunesp
