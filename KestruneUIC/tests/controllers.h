#pragma once
// The three controllers wired to a recording worker and builder, as the
// user-interface client wires them to the published store.
#include "ItemListController.h"
#include "TagController.h"
#include "TreeController.h"
#include "support.h"

namespace uictest {

template <class T, class... Args>
RootPtr<CQuorObject<T>> MakeObject(Args&&... args) {
  auto* object = new CQuorObject<T>(std::forward<Args>(args)...);
  object->AddRef();
  return RootPtr<CQuorObject<T>>(object);
}

// Wednesday 2024-05-15, 10:30.
SYSTEMTIME FixedNow();

struct Controllers {
  explicit Controllers(kestruneuic::LocalClock clock = FixedNow,
                       std::unique_ptr<kestruneuic::ItemIconSource> icons = nullptr);
  ~Controllers();
  RecordingWorker worker;
  RecordingLayer layer{&worker};
  RecordingSQL sql;
  RootPtr<CQuorObject<kestruneuic::CKestruneTreeController>> tree;
  RootPtr<CQuorObject<kestruneuic::CKestruneTagController>> tags;
  RootPtr<CQuorObject<kestruneuic::CKestruneItemListController>> items;

  // Runs one load and waits for the list worker.
  void LoadAndWait();
  void WaitIdle();
  // The display texts of `field` in display order.
  std::vector<std::u16string> Column(FieldId field);
};

}  // namespace uictest
