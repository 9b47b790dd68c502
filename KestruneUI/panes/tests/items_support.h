#pragma once
// The item fixture of the item-extras pane and its dialogs: a library on a
// SQLite file in the temp folder or on the throwaway PostgreSQL server (the
// test's parameter), published as the frame publishes it, with a stand-in
// item list, frame and control pool, and items with attachments.
#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneSQL.h"
#include "QuorPtr.h"
#include "fakes.h"
#include "pane_support.h"

namespace kestruneui::panes::test {

enum class Store { SQLite, PostgreSQL };

class ItemsTest : public PaneTest, public ::testing::WithParamInterface<Store> {
protected:
  void SetUp() override;
  void TearDown() override;

  // A new item with the title and two attachments (a picture and a booklet).
  std::int64_t InsertItem(const char16_t* title);
  // The item as the store holds it, with all attachments; null when gone.
  quor::RootPtr<IKestruneRecord> Load(std::int64_t id);
  std::u16string StringOf(std::int64_t id, FieldId field);
  // Each attachment's checksum and content, in list order.
  std::vector<QByteArray> Attachments(std::int64_t id);
  void Select(std::vector<std::int64_t> ids) { list_.selection = std::move(ids); }

  FakeItemList list_;
  FakeFrame frame_;
  FakePool pool_;
  IKestruneCtlPool* poolSlot_ = &pool_;
  quor::RootPtr<IKestruneDataLayer> layer_;
  quor::RootPtr<IKestruneSQL> builder_;
  IKestruneDataWorker* worker_ = nullptr;

private:
  std::string database_;
};

// The test name suffix of the store parameter.
std::string StoreName(const ::testing::TestParamInfo<Store>& info);

}  // namespace kestruneui::panes::test
