#pragma once
// A stand-in item-list controller for tests of views that only read the
// selection.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "IKestruneItemListController.h"
#include "platform/taskmem.h"

namespace kestrune::testing {

// An item list that holds only a selection, as the panes and the import
// pane read it: both selection calls answer it, every other call E_NOTIMPL.
class SelectionItemList final : public IKestruneItemListController {
public:
  std::vector<std::int64_t> selection;
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT AttachLibrary() override { return E_NOTIMPL; }
  HRESULT Load() override { return E_NOTIMPL; }
  HRESULT LoadSelection() override { return E_NOTIMPL; }
  HRESULT Search(int, const char16_t*) override { return E_NOTIMPL; }
  HRESULT StopLoad() override { return E_NOTIMPL; }
  HRESULT RestartIconGeneration() override { return E_NOTIMPL; }
  HRESULT StopIconGeneration() override { return E_NOTIMPL; }
  HRESULT GetBusyState(int*, int*) override { return E_NOTIMPL; }
  HRESULT GetItemCount(int*) override { return E_NOTIMPL; }
  HRESULT GetRecordAt(int, IKestruneRecord**) override { return E_NOTIMPL; }
  HRESULT GetRecordById(std::int64_t, IKestruneRecord**) override { return E_NOTIMPL; }
  HRESULT Sort() override { return E_NOTIMPL; }
  HRESULT GetInfo(int, int*) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT GetSelection(int, const std::int64_t** ids, int* count) override {
    *ids = selection.data();
    *count = static_cast<int>(selection.size());
    return S_OK;
  }
  HRESULT SetSelection(int, const std::int64_t*, int) override { return E_NOTIMPL; }
  HRESULT GetColumns(int**, int**, int*) override { return E_NOTIMPL; }
  HRESULT GetGroupCounts(int, const char16_t* const**, const int**, int*) override { return E_NOTIMPL; }
  HRESULT Reset() override { return E_NOTIMPL; }
  HRESULT CopySelection(int, std::int64_t** ids, int* count) override {
    *count = static_cast<int>(selection.size());
    *ids = nullptr;
    if (selection.empty()) return S_OK;
    *ids = static_cast<std::int64_t*>(CoTaskMemAlloc(selection.size() * sizeof(std::int64_t)));
    std::copy(selection.begin(), selection.end(), *ids);
    return S_OK;
  }
};

}  // namespace kestrune::testing
