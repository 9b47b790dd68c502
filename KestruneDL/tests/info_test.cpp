// The field catalogue: names from resource string 1001 and the sort table.
#include <algorithm>

#include "IKestruneDataLayerInfo.h"
#include "dl_fixture.h"

using namespace dltest;

namespace {

// The resource library is loaded before the catalogue is created, so its names are in place when
// the catalogue comes up. EXPECT_EQ lets a failed load go on to creation; the test then fails on
// both the load and the missing names.
RootPtr<IKestruneDataLayerInfo> CatalogueWith(const char16_t* resourceLibrary) {
  EXPECT_EQ(QuorLoadResource(resourceLibrary), S_OK);
  return Create<IKestruneDataLayerInfo>(u"IKestruneDataLayerInfo");
}

std::u16string NameOf(IKestruneDataLayerInfo* catalogue, FieldId id, int flag = 0) {
  const char16_t* name = u"untouched";
  return SUCCEEDED(catalogue->GetFieldName(id, flag, &name)) ? std::u16string(name) : u"<none>";
}

// The product's resource library names every item field, each differently.
TEST(FieldCatalogue, ProductResourcesNameEveryItemField) {
  auto catalogue = CatalogueWith(u"KestruneRes");
  std::vector<std::u16string> names;
  for (FieldId id = KFIELD_ITEM_FIRST; id <= KFIELD_ITEM_LAST; ++id) {
    names.push_back(NameOf(catalogue.get(), id));
    EXPECT_NE(names.back(), u"<none>") << std::hex << id;
  }
  // std::unique removes equal neighbours only, so the names must be sorted first. With A, B, A the
  // sorted order A, A, B makes it return a position one before the end; without duplicates it
  // returns end() itself.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
}

TEST(FieldCatalogue, NamesOnlyItemFieldsAndOnlyWithFlagZero) {
  auto catalogue = CatalogueWith(u"KestruneDLTestRes");
  EXPECT_EQ(NameOf(catalogue.get(), KFIELD_ID), u"Field02");
  EXPECT_EQ(NameOf(catalogue.get(), KFIELD_TITLE), u"Field06");
  EXPECT_EQ(NameOf(catalogue.get(), KFIELD_NUMCOPIESAVAILABLE), u"Field58");
  // These ids lie outside the named item fields, so the lookup has to fail for them instead of
  // returning a neighbour's name.
  for (const FieldId id : {KFIELD_ATTACHMENTCOUNT, KFIELD_CAT_NAME, 0x10000001u, 0x10000059u})
    EXPECT_EQ(NameOf(catalogue.get(), id), u"<none>") << std::hex << id;
  // The same id succeeded above with flag 0, so the flag alone causes this failure.
  EXPECT_EQ(NameOf(catalogue.get(), KFIELD_TITLE, 1), u"<none>");
  const char16_t* name = nullptr;
  // Index 0 of the sort table is the title field, so this lookup must give the name that
  // KFIELD_TITLE gave above.
  ASSERT_EQ(catalogue->GetFieldNameByIndex(0, &name), S_OK);
  EXPECT_EQ(std::u16string(name), u"Field06");
}

// 86 names for 87 fields: a warning and no names; the sort table still works.
TEST(FieldCatalogue, WrongNameCountLoadsNoNames) {
  // The capture has to exist before the catalogue is made, because the warning is written while
  // CatalogueWith runs.
  DebugCapture capture;
  auto catalogue = CatalogueWith(u"KestruneDLTestResShort");
  // ASSERT stops here on a different count, since the next check indexes lines[0].
  ASSERT_EQ(capture.lines.size(), 1u);
  EXPECT_EQ(capture.lines[0],
            u"Warning: Field representation information loaded from resource has a different size with macro "
            u"definition, resource count: 86, definition count: 87.");
  EXPECT_EQ(NameOf(catalogue.get(), KFIELD_ID), u"<none>");
  const char16_t* name = nullptr;
  // Index 0 is a valid sort position, as the id lookup below shows; what fails is the missing
  // name.
  EXPECT_EQ(catalogue->GetFieldNameByIndex(0, &name), E_FAIL);
  FieldId id = 0;
  ASSERT_EQ(catalogue->GetFieldIdByIndex(0, &id), S_OK);
  EXPECT_EQ(id, KFIELD_TITLE);
}

TEST(FieldCatalogue, SortTableBoundaries) {
  auto catalogue = CatalogueWith(u"KestruneDLTestRes");
  struct Case {
    int index;
    FieldId field;
  };
  // Samples the first and last entries of the 32-entry table and three positions between them.
  const Case sortFields[] = {{0, KFIELD_TITLE}, {9, KFIELD_STATUS}, {13, KFIELD_RATING}, {30, KFIELD_SUBJECTS}, {31, KFIELD_MEDIA}};
  for (const Case& c : sortFields) {
    FieldId id = 0;
    int command = 0, index = -1;
    ASSERT_EQ(catalogue->GetFieldIdByIndex(c.index, &id), S_OK);
    EXPECT_EQ(id, c.field);
    ASSERT_EQ(catalogue->GetSortCommandByIndex(c.index, &command), S_OK);
    // Sort commands run in step with the index: 0 gives 30500 and 31 gives 30531. The two reverse
    // lookups below must lead back to the same index.
    EXPECT_EQ(command, 30500 + c.index);
    ASSERT_EQ(catalogue->GetIndexOfSortCommand(command, &index), S_OK);
    EXPECT_EQ(index, c.index);
    ASSERT_EQ(catalogue->GetIndexOfFieldId(c.field, &index), S_OK);
    EXPECT_EQ(index, c.index);
  }
  // The indices just outside 0 to 31. The value 77 marks the out parameters, so the checks can
  // tell that a failing call left them untouched.
  for (const int bad : {-1, 32}) {
    FieldId id = 77;
    int command = 77;
    const char16_t* name = nullptr;
    EXPECT_EQ(catalogue->GetFieldIdByIndex(bad, &id), E_FAIL);
    EXPECT_EQ(catalogue->GetSortCommandByIndex(bad, &command), E_FAIL);
    EXPECT_EQ(catalogue->GetFieldNameByIndex(bad, &name), E_FAIL);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(command, 77);
  }
  // One below the first command (30500) and one above the last (30531).
  for (const int command : {30499, 30532}) {
    int index = 77;
    EXPECT_EQ(catalogue->GetIndexOfSortCommand(command, &index), E_FAIL);
    EXPECT_EQ(index, 77);
  }
  int index = 77;
  // A real field with no entry in the sort table: the reverse lookup fails and leaves the index as
  // it was.
  EXPECT_EQ(catalogue->GetIndexOfFieldId(KFIELD_TAG, &index), E_FAIL);
  EXPECT_EQ(index, 77);
}

}  // namespace
