#pragma once
// The lending fixture: a library of its own on the throwaway server, its data
// layer published as the frame does, direct SQL on it and record helpers.
// Skipped without PGHOST.
#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <string>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneSQL.h"
#include "KestruneFields.h"
#include "QuorPtr.h"
#include "pane_support.h"

namespace kestruneui::panes::test {

// Runs the event loop until the condition holds; false after ten seconds.
// (Qt's QTRY macros only return from a failing gtest test, silently.)
bool WaitUntil(const std::function<bool()>& condition);

class LendingTest : public PaneTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The first column of the first row as text ("NULL" for NULL, "" for none).
  std::string Scalar(const std::string& sql);
  void Exec(const std::string& sql);

  std::int64_t InsertItem(const char16_t* title);
  void AddCopy(std::int64_t item, std::int64_t number, const char16_t* status = u"Available");
  std::int64_t AddContact(const char16_t* name);
  // A loan operation ("CheckOut" or "Return"); answers its id.
  std::int64_t Lend(std::int64_t item, std::int64_t number, const char16_t* op, std::int64_t contact, double time);

  std::string database_;
  PGconn* sql_ = nullptr;
  quor::RootPtr<IKestruneDataLayer> layer_;
  quor::RootPtr<IKestruneSQL> builder_;
  IKestruneDataWorker* worker_ = nullptr;

private:
  std::int64_t Insert(int type, FieldId idField, const std::function<void(IKestruneRecord*)>& fill);
};

}  // namespace kestruneui::panes::test
