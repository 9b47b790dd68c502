// Publication by interface type: the name comes from the interface's
// declaration, the object is converted to the interface first, and a type
// without a declared name is refused at compile time.
#include <gtest/gtest.h>

#include "IKestruneInfo.h"
#include "QuorPublished.h"

namespace {

class IShelf : public IRoot {
public:
  virtual int Slots() = 0;

protected:
  ~IShelf() = default;
};

// No name is declared for this interface.
class IUnpublished : public IRoot {
protected:
  ~IUnpublished() = default;
};

}  // namespace

QUOR_PUBLISHED_AS(IShelf, u"IShelf");

namespace {

static_assert(quor::Publishable<IShelf> && quor::Publishable<IKestruneInfo>);
static_assert(!quor::Publishable<IUnpublished> && !quor::Publishable<int>);

// The interface sits second among the bases, so its address differs from the object's.
struct Padding {
  virtual ~Padding() = default;
  int filler = 0;
};
class CShelf : public Padding, public IShelf {
public:
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  int Slots() override { return 7; }
};

TEST(TypedReferences, PublishFindUnpublishByInterface) {
  CShelf shelf, other;
  ASSERT_NE(static_cast<void*>(static_cast<IShelf*>(&shelf)), static_cast<void*>(&shelf));
  EXPECT_EQ(quor::Find<IShelf>(), nullptr);

  ASSERT_EQ(quor::Publish<IShelf>(&shelf), S_OK);
  EXPECT_EQ(quor::Publish<IShelf>(&other), E_FAIL);
  // Readers by name see the interface pointer under the declared name.
  void* byName = nullptr;
  ASSERT_EQ(QuorGetReference(u"IShelf", &byName), S_OK);
  EXPECT_EQ(byName, static_cast<void*>(static_cast<IShelf*>(&shelf)));
  ASSERT_EQ(quor::Find<IShelf>(), static_cast<IShelf*>(&shelf));
  EXPECT_EQ(quor::Find<IShelf>()->Slots(), 7);

  EXPECT_EQ(quor::Unpublish<IShelf>(), S_OK);
  EXPECT_EQ(quor::Find<IShelf>(), nullptr);
  EXPECT_EQ(quor::Unpublish<IShelf>(), E_FAIL);
}

TEST(TypedReferences, FindsWhatIsPublishedByName) {
  auto* store = reinterpret_cast<IKestruneInfo*>(static_cast<std::uintptr_t>(0x1000));
  ASSERT_EQ(QuorRegisterReference(u"IKestruneInfo", store), S_OK);
  EXPECT_EQ(quor::Find<IKestruneInfo>(), store);
  EXPECT_EQ(quor::Unpublish<IKestruneInfo>(), S_OK);
  EXPECT_EQ(QuorGetReference(u"IKestruneInfo", nullptr), E_FAIL);
}

}  // namespace
