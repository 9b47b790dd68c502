#pragma once
// The item-list controller: the non-visual model behind the item list.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "ListWorker.h"

namespace kestruneuic {

class CKestruneItemListController : public IKestruneItemListController, public CQuorObjectRoot {
public:
  CKestruneItemListController();
  // Tests hand the options store and the icon source in directly.
  CKestruneItemListController(IKestruneInfo* info, std::unique_ptr<ItemIconSource> icons);
  ~CKestruneItemListController();

  HRESULT AttachLibrary() override;
  HRESULT Load() override;
  HRESULT LoadSelection() override;
  HRESULT Search(int mode, const char16_t* text) override;
  HRESULT StopLoad() override;
  HRESULT RestartIconGeneration() override;
  HRESULT StopIconGeneration() override;
  HRESULT GetBusyState(int* bits, int* reserved) override;
  HRESULT GetItemCount(int* count) override;
  HRESULT GetRecordAt(int index, IKestruneRecord** record) override;
  HRESULT GetRecordById(std::int64_t id, IKestruneRecord** record) override;
  HRESULT Sort() override;
  HRESULT GetInfo(int what, int* value) override;
  HRESULT Reserved() override;
  HRESULT GetSelection(int kind, const std::int64_t** ids, int* count) override;
  HRESULT SetSelection(int kind, const std::int64_t* ids, int count) override;
  HRESULT GetColumns(int** fieldIds, int** order, int* count) override;
  HRESULT GetGroupCounts(int kind, const char16_t* const** names, const int** counts, int* count) override;
  HRESULT Reset() override;
  HRESULT CopySelection(int kind, std::int64_t** ids, int* count) override;

  // For tests: take these references in place of the published ones.
  void AttachReferences(const LibraryReferences& references);

private:
  bool Busy() const { return m_worker.IsBusy(); }
  bool ColumnOptions(std::vector<int>* fieldIds, std::vector<int>* order) const;

  IKestruneInfo* m_info = nullptr;
  int* m_organizeMode = nullptr;
  std::unique_ptr<ItemIconSource> m_icons;
  CKestruneItemListControllerWT m_worker;
  // Read by other threads (data service, export) through CopySelection.
  mutable std::mutex m_selectionLock;
  std::vector<std::int64_t> m_selection;
};

}  // namespace kestruneuic
