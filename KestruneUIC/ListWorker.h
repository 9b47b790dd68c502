#pragma once
// The list worker of the item-list controller: loads the records of the
// current view on its own thread, adds their display texts, indexes them by
// id, counts them per media text, sorts the display order and hands the
// records without an icon to the icon worker.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneParser.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneRecordSet.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"
#include "IKestruneTreeController.h"
#include "IStringCollation.h"
#include "IStringUtil.h"
#include "IconWorker.h"
#include "QuorPtr.h"
#include "StdThread.h"

namespace kestruneuic {

// The published objects a load works with.
struct LibraryReferences {
  IKestruneDataLayer* layer = nullptr;
  IKestruneSQL* sql = nullptr;
  IKestruneTreeController* tree = nullptr;
  IKestruneTagController* tags = nullptr;
};

// The addresses of the integer options a load reads at each use.
struct ListOptions {
  explicit ListOptions(IKestruneInfo* info);
  int Read(int* const& cell) const { return cell ? *cell : 0; }
  int* viewType = nullptr;
  int* organizeMode = nullptr;
  int* tagSort = nullptr;
  int* tagSortDir = nullptr;
  int* statusSort = nullptr;
  int* statusSortDir = nullptr;
  int* quickSort = nullptr;
  int* quickSortDir = nullptr;
  int* collation = nullptr;
  int* showItemsInSub = nullptr;
};

// The fixed quick-view nodes, whose columns and sort come from options.
inline bool IsQuickViewNode(int node) {
  return node == NODE_UNFILED || node == NODE_WITHSTATUS || node == NODE_FAVORITES || node == NODE_HOLDING;
}

struct SortState {
  int column = 0;
  int direction = 0;
  FieldId field = 0;
};

class CKestruneItemListControllerWT : public CStdThreadImpl<CKestruneItemListControllerWT> {
public:
  CKestruneItemListControllerWT(IKestruneInfo* info, IKestruneTheme* theme);
  ~CKestruneItemListControllerWT() override;

  // Takes the references; gives the previous data worker back to its layer
  // (forgetting the set that came from it). The next load acquires a new one.
  void Attach(const LibraryReferences& references);
  int Run();

  // Set by the controller while the worker is stopped.
  void SetIds(std::vector<std::int64_t> ids) { m_ids = std::move(ids); }
  void SetSearchText(std::u16string text) { m_searchText = std::move(text); }
  const std::u16string& SearchText() const { return m_searchText; }

  // Recomputes the display order; starts icons for view types 2 and 3.
  void Sort();
  // Queues the records without an icon and starts the icon worker.
  void StartIconGeneration();
  // Start and stop of the icon worker are serialised: the list worker and
  // the user-interface thread both do it.
  void StopIconGeneration();
  bool IconsBusy() const { return m_icons.IsBusy(); }
  bool IconsStopping() const { return m_icons.IsStopping(); }
  // Gives the record set back to the data worker; empties the loaded state.
  void ResetLoaded();

  // Loaded state, read while the worker is not busy. A run with a library
  // attached always leaves a list, empty when its query failed or the view
  // shows nothing.
  bool HasList() const { return m_set || m_emptyList; }
  // The last run could not reach the library: the list is the one before it.
  bool NotCurrent() const { return m_notCurrent; }
  int LoadedCount() const;
  IKestruneRecord* RecordAt(int position) const;
  IKestruneRecord* RecordById(std::int64_t id) const;
  int StatusCount() const { return m_statusCount; }
  const SortState& LastSort() const { return m_sort; }
  const std::vector<const char16_t*>& GroupNames() const { return m_groupNames; }
  const std::vector<int>& GroupCounts() const { return m_groupCounts; }
  IKestruneTreeController* Tree() const { return m_refs.tree; }

private:
  // Query choice: acquires the record set of the current view into m_set.
  void LoadView();
  void LoadCategoryView(int selection);
  void LoadStatusView(int selection);
  void LoadTagView();
  void LoadSearch();
  // Builds the WHERE text and acquires QUERY_ITEMS_WHERE with it.
  void AcquireWhere(int kind, const std::vector<int>& ints, const std::vector<std::u16string>& texts,
                    const std::vector<double>& dates, SAFEARRAY* parameters);
  void AcquireSpecialView(int kind);
  void AcquireItems(int queryId, const char* where, SAFEARRAY* parameters);

  class PassTexts;
  void ProcessRecords();
  void ProcessRecord(IKestruneRecord* record, PassTexts& texts);
  void SetDisplayNames(IKestruneRecord* record, PassTexts& texts);
  SortState ChooseSort() const;

  ListOptions m_options;
  LibraryReferences m_refs;
  IKestruneDataWorker* m_worker = nullptr;
  IKestruneRecordSet* m_set = nullptr;
  HRESULT m_answer = S_OK;  // the data worker's answer to the run's query
  bool m_emptyList = false;
  bool m_notCurrent = false;
  quor::RootPtr<IStringUtil> m_strings;
  quor::RootPtr<IStringCollation> m_collation;
  quor::RootPtr<IKestruneParser> m_parser;
  quor::RootPtr<IKestruneDataLayerInfo> m_fields;

  std::vector<std::int64_t> m_ids;
  std::u16string m_searchText;
  std::vector<int> m_order;
  std::vector<std::pair<std::int64_t, int>> m_rowById;  // ascending by id
  int m_statusCount = 0;
  std::map<std::u16string, int> m_media;
  std::vector<const char16_t*> m_groupNames;
  std::vector<int> m_groupCounts;
  SortState m_sort;

  std::mutex m_iconControl;
  CIconGenWT m_icons;
};

}  // namespace kestruneuic
