/*
 * Builds three controllers on one recording layer and joins them in a second step, since tags and
 * items each need a pointer to the other and neither can get it at construction. Tests then start
 * a load, poll the busy bits until the list worker is done, and read the list back as plain
 * strings.
 */
#include "controllers.h"

#include <thread>

namespace uictest {

// SYSTEMTIME puts the day of week before the day, so 3 is Wednesday and 15 the day of the month.
SYSTEMTIME FixedNow() { return SYSTEMTIME{2024, 5, 3, 15, 10, 30, 0, 0}; }

Controllers::Controllers(kestruneuic::LocalClock clock, std::unique_ptr<kestruneuic::ItemIconSource> icons)
    : tree(MakeObject<kestruneuic::CKestruneTreeController>(Options(), std::move(clock))),
      tags(MakeObject<kestruneuic::CKestruneTagController>(Options())),
      items(MakeObject<kestruneuic::CKestruneItemListController>(Options(), std::move(icons))) {
  tree->AttachLayer(&layer);
  tags->AttachReferences(&layer, &sql, items.get());
  items->AttachReferences({&layer, &sql, tree.get(), tags.get()});
}

Controllers::~Controllers() {
  // The list is emptied and released while the layer, SQL builder, tree and tags it was given
  // still exist.
  items->Reset();
  items.reset();
}

// Spins without a timeout; a result other than S_OK also ends the wait.
void Controllers::WaitIdle() {
  int bits = -1;
  while (items->GetBusyState(&bits, nullptr) == S_OK && bits != 0) std::this_thread::yield();
}

void Controllers::LoadAndWait() {
  ASSERT_EQ(items->Load(), S_OK);
  WaitIdle();
}

std::vector<std::u16string> Controllers::Column(FieldId field) {
  std::vector<std::u16string> texts;
  int count = 0;
  items->GetItemCount(&count);
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    const char16_t* text = nullptr;
    if (SUCCEEDED(items->GetRecordAt(i, &record)) && SUCCEEDED(record->GetString(field, &text)) && text) {
      texts.emplace_back(text);
    } else {
      // The placeholder keeps one entry per position, so a missing text still shows where its
      // record was sorted.
      texts.emplace_back(u"-");
    }
  }
  return texts;
}

}  // namespace uictest
