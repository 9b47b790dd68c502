#pragma once
// The tag controller: the model of the tag view (all tags with their counts,
// the user's tag selection). Published as "IKestruneTagController" by the
// user-interface client.
#include <cstdint>

#include "QuorCom.h"

class IKestruneTagController : public IRoot {
public:
  virtual HRESULT AttachLibrary() = 0;
  virtual HRESULT Load() = 0;
  // Kind 1 the tag list, 2 the co-occurrence list, 3 the tags of the selected
  // items. The count is always written, names and counts only when above 0.
  virtual HRESULT GetTags(int kind, const char16_t* const** names, const int** counts, int* count) = 0;
  // Kind 1: the selected entry indexes in selection order (null when none).
  virtual HRESULT GetSelectedTagIndexes(int kind, const int** indexes, int* count) = 0;
  // Kind 2: the names of the selected entries (null when none).
  virtual HRESULT GetSelectedTagNames(int kind, const char16_t* const** names, int* count) = 0;
  virtual HRESULT SelectTags(int kind, const int* indexes, int count) = 0;
  virtual HRESULT AddTagToSelectedItems(int index) = 0;
  // Makes `text` the whole tag text of every item selected in the item list;
  // the two ints are not read.
  virtual HRESULT SetSelectedItemsTags(int unused1, int unused2, const char16_t* text) = 0;
};
