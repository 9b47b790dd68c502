/*
 * Answers questions about item fields: their display names, and the mapping between sort index,
 * field id and menu command. The constructor fills the name map once from a resource string, and
 * the getters only read it. The sort mappings rest on the fixed order of kSortFields and work even
 * when no names were loaded. Failed lookups return E_FAIL and leave the output untouched.
 */
#include "DataLayerInfo.h"

#include <array>
#include <vector>

#include "KestruneRes/ResourceIds.h"
#include "TextParts.h"
#include "platform/diag.h"
#include "platform/resource.h"

namespace kestrunedl {
namespace {

// Counts UTF-16 units including the terminator; LoadStringW cuts a longer text to fit.
constexpr int kFieldNamesBufferSize = 4096;
// Index and command differ only by this base, so reordering kSortFields changes the field behind
// each command: 30503 is index 3, KFIELD_AUTHORS.
constexpr int kFirstSortCommand = 30500;

// The sort fields by sort index; sort index i has the menu command 30500 + i.
constexpr std::array<FieldId, 32> kSortFields = {
    KFIELD_TITLE,          KFIELD_ACTORS,       KFIELD_ARTISTS,          KFIELD_AUTHORS,
    KFIELD_DIRECTORS,      KFIELD_TRANSLATORS,  KFIELD_PUBLISHER,        KFIELD_STUDIO,
    KFIELD_LABEL,          KFIELD_STATUS,       KFIELD_GENRE,            KFIELD_LISTPRICE,
    KFIELD_AUDIENCERATING, KFIELD_RATING,       KFIELD_ESRBRATING,       KFIELD_RELEASEDATE,
    KFIELD_THEATRICALRELEASE, KFIELD_PUBLICATIONDATE, KFIELD_DATEADDED,  KFIELD_CATALOGNO,
    KFIELD_LOCATION,       KFIELD_NUMMEDIA,     KFIELD_NUMCOPIES,        KFIELD_NUMPAGES,
    KFIELD_UPC,            KFIELD_EAN,          KFIELD_ISBN,             KFIELD_RUNNINGTIME,
    KFIELD_ORIGINALTITLE,  KFIELD_PLATFORMS,    KFIELD_SUBJECTS,         KFIELD_MEDIA,
};

bool ValidSortIndex(int index) { return index >= 0 && index < static_cast<int>(kSortFields.size()); }

}  // namespace

CKestruneDataLayerInfo::CKestruneDataLayerInfo() {
  m_stringUtil = CreateStringUtil();
  HMODULE resource = nullptr;
  QuorGetResource(&resource);

  std::array<char16_t, kFieldNamesBufferSize> buffer{};
  LoadStringW(resource, IDS_FIELD_NAMES, buffer.data(), kFieldNamesBufferSize);
  std::vector<std::u16string> names;
  if (!SplitText(m_stringUtil.get(), buffer.data(), u"|", &names)) return;
  // Names are matched to ids purely by position, so one missing or extra part would shift the
  // names after it. On a mismatch the map stays empty and GetFieldName fails for every id.
  if (names.size() != static_cast<std::size_t>(KFIELD_ITEM_COUNT)) {
    plat::DebugPrint(u"Warning: Field representation information loaded from resource has a different size "
                     u"with macro definition, resource count: %d, definition count: %d.\n",
                     static_cast<int>(names.size()), KFIELD_ITEM_COUNT);
    return;
  }
  for (std::size_t i = 0; i < names.size(); ++i)
    m_names.emplace(KFIELD_ITEM_FIRST + static_cast<FieldId>(i), std::move(names[i]));
}

// The returned pointer refers to text owned by the map; the caller must not free it or use it
// after this object is gone.
HRESULT CKestruneDataLayerInfo::GetFieldName(FieldId id, int flag, const char16_t** name) {
  if (flag != 0 || !name) return E_FAIL;
  const auto found = m_names.find(id);
  if (found == m_names.end()) return E_FAIL;
  *name = found->second.c_str();
  return S_OK;
}

// Fails for a valid index too when the name map has no entry for its field; a null name is
// rejected by GetFieldName.
HRESULT CKestruneDataLayerInfo::GetFieldNameByIndex(int sortIndex, const char16_t** name) {
  if (!ValidSortIndex(sortIndex)) return E_FAIL;
  return GetFieldName(kSortFields[static_cast<std::size_t>(sortIndex)], 0, name);
}

HRESULT CKestruneDataLayerInfo::GetFieldIdByIndex(int sortIndex, FieldId* id) {
  if (!ValidSortIndex(sortIndex) || !id) return E_FAIL;
  *id = kSortFields[static_cast<std::size_t>(sortIndex)];
  return S_OK;
}

HRESULT CKestruneDataLayerInfo::GetSortCommandByIndex(int sortIndex, int* command) {
  if (!ValidSortIndex(sortIndex) || !command) return E_FAIL;
  *command = kFirstSortCommand + sortIndex;
  return S_OK;
}

// Searches the valid indexes instead of subtracting, so commands outside 30500 to 30531 fall
// through to E_FAIL; 30515 gives 15.
HRESULT CKestruneDataLayerInfo::GetIndexOfSortCommand(int command, int* sortIndex) {
  if (!sortIndex) return E_FAIL;
  for (int i = 0; ValidSortIndex(i); ++i) {
    if (kFirstSortCommand + i == command) {
      *sortIndex = i;
      return S_OK;
    }
  }
  return E_FAIL;
}

// The reverse of GetFieldIdByIndex; an item field that is not sortable has no index and gives
// E_FAIL.
HRESULT CKestruneDataLayerInfo::GetIndexOfFieldId(FieldId id, int* sortIndex) {
  if (!sortIndex) return E_FAIL;
  for (int i = 0; ValidSortIndex(i); ++i) {
    if (kSortFields[static_cast<std::size_t>(i)] == id) {
      *sortIndex = i;
      return S_OK;
    }
  }
  return E_FAIL;
}

}  // namespace kestrunedl
