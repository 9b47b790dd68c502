// Named references and named callbacks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QuorCom.h"
#include "QuorOwnCallback.h"

namespace {

TEST(References, PublishOnceFindRemove) {
  int first = 1, second = 2;
  EXPECT_EQ(QuorRegisterReference(u"IKestruneInfo", &first), S_OK);
  // A taken name is refused, not replaced: the lookup below still finds the address of first.
  // Callbacks behave the other way round.
  EXPECT_EQ(QuorRegisterReference(u"IKestruneInfo", &second), E_FAIL);
  void* found = nullptr;
  EXPECT_EQ(QuorGetReference(u"IKestruneInfo", &found), S_OK);
  EXPECT_EQ(found, &first);
  // Names are compared exactly.
  void* untouched = &second;
  EXPECT_EQ(QuorGetReference(u"ikestruneinfo", &untouched), E_FAIL);
  EXPECT_EQ(untouched, &second);
  EXPECT_EQ(QuorRemoveReference(u"IKestruneInfo"), S_OK);
  EXPECT_EQ(QuorRemoveReference(u"IKestruneInfo"), E_FAIL);
  EXPECT_EQ(QuorGetReference(u"IKestruneInfo", &untouched), E_FAIL);
  EXPECT_EQ(untouched, &second);
}

// Stands in for a callback owner: the registered context is the object itself, so Proc can record
// its arguments there and return the answer chosen by the test.
struct Recorder {
  std::vector<std::pair<std::intptr_t, std::int32_t>> calls;
  HRESULT answer = S_OK;
  static HRESULT Proc(void* context, std::intptr_t p, std::int32_t i) {
    auto* self = static_cast<Recorder*>(context);
    self->calls.emplace_back(p, i);
    return self->answer;
  }
};

TEST(Callbacks, RegistrationCallAndFailureTable) {
  Recorder a, b;
  // S_FALSE differs from the S_OK of a, so the result of QuorCallCallback shows which receiver ran
  // and that its answer is passed through unchanged.
  b.answer = S_FALSE;
  QuorRegisterCallback(u"Events", 1, &a, &Recorder::Proc);
  EXPECT_EQ(QuorCallCallback(u"Events", 1, 10, 20), S_OK);
  // A second registration of (name, id) replaces the first.
  EXPECT_EQ(QuorRegisterCallback(u"Events", 1, &b, &Recorder::Proc), S_OK);
  EXPECT_EQ(QuorCallCallback(u"Events", 1, 11, 21), S_FALSE);
  EXPECT_EQ(a.calls.size(), 1u);
  ASSERT_EQ(b.calls.size(), 1u);
  EXPECT_EQ(b.calls[0], std::make_pair(std::intptr_t{11}, std::int32_t{21}));

  struct Case {
    const char16_t* name;
    std::int32_t id;
  };
  QuorRegisterCallback(u"NullContext", 1, nullptr, &Recorder::Proc);
  QuorRegisterCallback(u"NullProc", 1, &a, nullptr);
  // In turn: an unknown id, an unknown name, a name in the wrong case, a null context and a null
  // function. All five give the same E_FAIL.
  const Case failing[] = {{u"Events", 2}, {u"Unknown", 1}, {u"events", 1}, {u"NullContext", 1}, {u"NullProc", 1}};
  for (const Case& c : failing) EXPECT_EQ(QuorCallCallback(c.name, c.id, 0, 0), E_FAIL);

  EXPECT_EQ(QuorRemoveCallback(u"Events", 1), S_OK);
  // Removing a callback that is no longer there still answers S_OK, unlike QuorRemoveReference,
  // which fails the second time.
  EXPECT_EQ(QuorRemoveCallback(u"Events", 1), S_OK);
  EXPECT_EQ(QuorRemoveCallback(u"NeverRegistered", 9), S_OK);
  EXPECT_EQ(QuorCallCallback(u"Events", 1, 0, 0), E_FAIL);
}

struct SelfRemover {
  int calls = 0;
  static HRESULT Proc(void* context, std::intptr_t, std::int32_t) {
    auto* self = static_cast<SelfRemover*>(context);
    ++self->calls;
    // Runs while QuorCallCallback is still on the stack, removing the very entry being called and
    // adding another. A registry that held a non-recursive lock during the call would hang here.
    QuorRemoveCallback(u"Once", 5);
    QuorRegisterCallback(u"Once", 6, self, &Proc);
    return S_OK;
  }
};

TEST(Callbacks, FunctionMayChangeTheRegistryWhileItRuns) {
  SelfRemover r;
  QuorRegisterCallback(u"Once", 5, &r, &SelfRemover::Proc);
  EXPECT_EQ(QuorCallCallback(u"Once", 5, 0, 0), S_OK);
  EXPECT_EQ(QuorCallCallback(u"Once", 5, 0, 0), E_FAIL);
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(QuorCallCallback(u"Once", 6, 0, 0), S_OK);
  EXPECT_EQ(r.calls, 2);
  // The second call registered id 6 again from inside Proc. Without this removal the registry
  // would keep a pointer to r after it leaves the stack.
  QuorRemoveCallback(u"Once", 6);
}

// Two owners under one name and id (two live dialogs): the later
// registration is the receiver, and the earlier owner going leaves it alone.
TEST(Callbacks, AnOwnerRemovesOnlyTheReceiverItRegistered) {
  Recorder first, second;
  QuorRegisterCallback(u"Shared", 3, &first, &Recorder::Proc);
  QuorRegisterCallback(u"Shared", 3, &second, &Recorder::Proc);
  // The entry now carries second as its context, so asking to remove it for first changes nothing
  // and still answers S_OK.
  EXPECT_EQ(QuorRemoveOwnCallback(u"Shared", 3, &first), S_OK);
  EXPECT_EQ(QuorCallCallback(u"Shared", 3, 1, 2), S_OK);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls.size(), 1u);
  EXPECT_EQ(QuorRemoveOwnCallback(u"Shared", 3, &second), S_OK);
  EXPECT_EQ(QuorCallCallback(u"Shared", 3, 0, 0), E_FAIL);
  EXPECT_EQ(QuorRemoveOwnCallback(u"NeverRegistered", 3, &first), S_OK);
}

TEST(Callbacks, CallsFromOtherThreadsWhileRegistering) {
  struct Counter {
    std::atomic<int> n{0};
    static HRESULT Proc(void* c, std::intptr_t, std::int32_t) {
      ++static_cast<Counter*>(c)->n;
      return S_OK;
    }
  } counter;
  // Id 0 stays registered for the whole run while the loop below adds and removes its neighbours,
  // so each of the 2000 calls must arrive.
  QuorRegisterCallback(u"Busy", 0, &counter, &Counter::Proc);
  std::thread caller([] {
    for (int i = 0; i < 2000; ++i) QuorCallCallback(u"Busy", 0, 0, 0);
  });
  for (int i = 0; i < 2000; ++i) {
    // i % 7 + 1 runs through 1 to 7 (i = 6 gives 7, i = 7 gives 1) and so never touches id 0.
    QuorRegisterCallback(u"Busy", i % 7 + 1, &counter, &Counter::Proc);
    QuorRemoveCallback(u"Busy", i % 7 + 1);
  }
  // The thread must end before the count is read and before counter goes out of scope.
  caller.join();
  EXPECT_EQ(counter.n.load(), 2000);
  QuorRemoveCallback(u"Busy", 0);
}

}  // namespace
