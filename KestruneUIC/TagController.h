#pragma once
// The tag controller: all tags with their item counts, the user's tag
// selection, the tags found together with it, and the tag edits of the items
// selected in the item list.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneInfo.h"
#include "IKestruneItemListController.h"
#include "IKestruneSQL.h"
#include "IKestruneTagController.h"

namespace kestruneuic {

// Names and counts handed out as parallel arrays.
struct TagList {
  std::vector<std::u16string> texts;
  std::vector<const char16_t*> names;
  std::vector<int> counts;
  void Assign(const std::map<std::u16string, int>& tags);
  void Clear() { Assign({}); }
};

class CKestruneTagController : public IKestruneTagController, public CQuorObjectRoot {
public:
  CKestruneTagController();
  explicit CKestruneTagController(IKestruneInfo* info);

  HRESULT AttachLibrary() override;
  HRESULT Load() override;
  HRESULT GetTags(int kind, const char16_t* const** names, const int** counts, int* count) override;
  HRESULT GetSelectedTagIndexes(int kind, const int** indexes, int* count) override;
  HRESULT GetSelectedTagNames(int kind, const char16_t* const** names, int* count) override;
  HRESULT SelectTags(int kind, const int* indexes, int count) override;
  HRESULT AddTagToSelectedItems(int index) override;
  HRESULT SetSelectedItemsTags(int unused1, int unused2, const char16_t* text) override;

  // For tests: take these references in place of the published ones.
  void AttachReferences(IKestruneDataLayer* layer, IKestruneSQL* sql, IKestruneItemListController* items);

private:
  void CountTags(IKestruneDataWorker* worker);
  void CountAllItems(IKestruneDataWorker* worker);
  void FindCooccurring();
  std::vector<std::int64_t> SelectedItems() const;
  // Reads each selected item from the store, lets `change` edit a copy and
  // writes the copies in one call.
  HRESULT EditSelectedItems(const std::function<void(IKestruneRecord*)>& change);
  bool ReadOnly() const { return m_readOnly && *m_readOnly != 0; }

  int* m_readOnly = nullptr;
  IKestruneDataLayer* m_layer = nullptr;
  IKestruneSQL* m_sql = nullptr;
  IKestruneItemListController* m_items = nullptr;
  std::u16string m_untagged;
  std::u16string m_allItems;
  std::map<std::u16string, int> m_tags;
  TagList m_list;
  TagList m_cooccurring;
  TagList m_selectionTags;
  std::vector<int> m_selected;
  std::vector<std::u16string> m_selectedTexts;
  std::vector<const char16_t*> m_selectedNames;
};

}  // namespace kestruneuic
