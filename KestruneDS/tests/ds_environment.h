#pragma once
// The world of the data-server tests: temp user folders, the resource
// library, the options store, the default theme, a small SQLite library, the
// item-list controller (for the selection) and a frame window that counts
// the data-changed messages, all published under their reference names.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "DSServices.h"
#include "IKestruneDataLayer.h"
#include "IKestruneInfo.h"
#include "IKestrunePipeServer.h"
#include "IKestruneRecord.h"

namespace dstest {

using kestruneds::CreateObject;
using kestruneds::RootPtr;

// The items of the test library, in insertion order: three books with a
// cover (a PNG picture) and a back cover (a JPEG) each.
struct LibraryItem {
  std::int64_t id = 0;
  std::u16string title;
};
const std::vector<LibraryItem>& Items();
// The bytes of the JPEG attachment every item carries.
const std::string& BackCoverBytes();

IKestruneDataLayer* DataLayer();
// A data server that outlives single tests: stopped, which waits for its
// connections, and released before the library closes at the end.
void KeepServerUntilTheEnd(IKestrunePipeServer* server);
IKestruneInfo* Options();
int& IntOption(InfoIntOption id);
void SetSelection(const std::vector<std::int64_t>& ids);

// Data-changed messages the frame window received, after letting posted
// messages through.
int DataChangedCount();

// Adds an item with these texts and dates, and a cover and a back cover
// unless `pictures` is false; answers its id.
std::int64_t AddItem(const std::vector<std::pair<FieldId, std::u16string>>& texts,
                     const std::vector<std::pair<FieldId, double>>& dates = {}, bool pictures = true);
// Removes every item but the three of Items().
void RemoveExtraItems();

// The full item record as the store reads it back.
RootPtr<IKestruneRecord> ReadItem(std::int64_t id);

}  // namespace dstest
