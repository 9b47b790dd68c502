// Record helper: attachment operations keep the item's lists consistent.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "IKestruneRecordHelper.h"
#include "attachment_fixture.h"

using namespace dltest;

namespace {

// An item whose lists describe `attachments`, contents included.
RootPtr<IKestruneRecord> MakeItem(const std::vector<Attachment>& attachments) {
  auto item = NewRecord(RECORD_TYPE_ITEM);
  item->SetString(KFIELD_TITLE, u"Item");
  // The four lists run in parallel: entry i of each describes the same attachment.
  kestrune::AttachmentLists lists;
  for (std::size_t i = 0; i < attachments.size(); ++i) {
    const Attachment& a = attachments[i];
    lists.ids.push_back(a.id);
    lists.types.push_back(a.type);
    lists.sizes.push_back(static_cast<std::int32_t>(a.content.size()));
    const Bytes digest = Md5(a.content);
    // Digests are joined end to end in list order, so an attachment's checksum is found by its
    // position, not by its id.
    lists.checksums.insert(lists.checksums.end(), digest.begin(), digest.end());
    // Contents are also keyed by position. With ids 0 and 7, the content of id 7 sits in content
    // field 1.
    item->SetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), a.content.data(),
                  static_cast<int>(a.content.size()));
  }
  // An empty vector still writes a count of 0, unlike the state after the last removal, where
  // reading the count fails.
  item->SetInt(KFIELD_ATTACHMENTCOUNT, static_cast<std::int32_t>(attachments.size()));
  kestrune::WriteAttachmentLists(item.get(), lists);
  return item;
}

// Gives each test a new helper and a scratch folder. The process id in the folder name keeps test
// processes running at the same time apart; within one process the tests run in turn and reuse the
// path, because TearDown deletes it.
class RecordHelperAttachments : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(QuorLoadResource(u"KestruneDLTestRes"), S_OK);
    helper = Create<IKestruneRecordHelper>(u"IKestruneRecordHelper");
    folder = std::filesystem::temp_directory_path() / ("kdl-helper-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::u16string WriteFile(const std::string& name, const Bytes& bytes) {
    const auto path = folder / name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path reaches the helper. Writing to a name again replaces the earlier
    // content.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return plat::Utf8ToUtf16(path.string());
  }

  RootPtr<IKestruneRecordHelper> helper;
  std::filesystem::path folder;
};

TEST_F(RecordHelperAttachments, LoadPictureMakesTheFileTheOnlyAttachment) {
  auto item = MakeItem({{0, 1, {1}}, {1, 2, {2, 2}}, {2, 3, {3, 3, 3}}});
  const Bytes picture = {9, 8, 7, 6};
  ASSERT_EQ(helper->LoadPictureFromFile(item.get(), WriteFile("p.jpg", picture).c_str()), S_OK);
  ExpectConsistent(item.get());
  // Whatever was there before, the picture ends up with id 0 and type 1; the three old entries are
  // gone from the lists.
  EXPECT_EQ(AttachmentsOf(item.get()), (std::vector<Attachment>{{0, 1, picture}}));
}

TEST_F(RecordHelperAttachments, UnusableFilesLeaveTheItemUnchanged) {
  const auto big = folder / "big.jpg";
  // resize_file needs an existing file, so an empty one is created and closed first.
  std::ofstream(big).close();
  // 0x80000000 is 2147483648, one more than a signed 32-bit size can hold, so the length doesn't
  // fit the sizes list.
  std::filesystem::resize_file(big, 0x80000000ull);  // sparse: 2 GiB without the disk space
  const std::u16string files[] = {
      WriteFile("empty.jpg", {}),
      plat::Utf8ToUtf16((folder / "missing.jpg").string()),
      plat::Utf8ToUtf16(folder.string()),
      plat::Utf8ToUtf16(big.string()),
  };
  for (const std::u16string& file : files) {
    // A new item for each file keeps a change made by one case from hiding or causing a failure in
    // the next.
    auto item = MakeItem({{4, 1, {1, 2}}});
    const auto before = AttachmentFields(item.get());
    // The call reports S_OK even for a file it can't use, so the comparison of the fields is what
    // shows that nothing was written.
    EXPECT_EQ(helper->LoadPictureFromFile(item.get(), file.c_str()), S_OK);
    EXPECT_EQ(AttachmentFields(item.get()), before) << plat::Utf16ToUtf8(file);
  }
}

TEST_F(RecordHelperAttachments, SetByTypeAppendsWithTheSmallestFreeIdOrReplacesTheFirstOfItsType) {
  const Bytes data = {5, 5};
  struct Case {
    const char* name;
    std::vector<Attachment> before;
    int type;
    std::vector<Attachment> after;
  };
  // With ids 0, 1 and 3 the smallest free id is 2, and the new entry goes to the end of the lists
  // instead of being sorted in. Where type 2 occurs twice, the first entry keeps its id 0 and gets
  // the new content, while the second stays as it was.
  const Case cases[] = {
      {"no attachments", {}, 1, {{0, 1, data}}},
      {"gap in ids", {{0, 1, {1}}, {1, 2, {2}}, {3, 3, {3}}}, 4,
       {{0, 1, {1}}, {1, 2, {2}}, {3, 3, {3}}, {2, 4, data}}},
      {"type twice", {{0, 2, {1}}, {1, 2, {2}}}, 2, {{0, 2, data}, {1, 2, {2}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = MakeItem(c.before);
    ASSERT_EQ(helper->SetAttachmentByType(item.get(), c.type, data.data(), 2), S_OK);
    ExpectConsistent(item.get());
    EXPECT_EQ(AttachmentsOf(item.get()), c.after);
  }
}

// Lists of another length than the count: the item is left as it is.
TEST_F(RecordHelperAttachments, SetByTypeRefusesUnusableLists) {
  auto item = MakeItem({{0, 1, {1}}, {1, 2, {2}}});
  // Twelve bytes make three 32-bit ids, while the item counts two attachments.
  const BYTE twelve[12] = {};
  item->SetBlob(KFIELD_ATTACHMENTIDS, twelve, 12);
  // The snapshot is taken after the ids are spoiled, so it is the inconsistent state that has to
  // survive the call.
  const auto before = AttachmentFields(item.get());
  const BYTE data[] = {1};
  helper->SetAttachmentByType(item.get(), 3, data, 1);
  EXPECT_EQ(AttachmentFields(item.get()), before);
}

TEST_F(RecordHelperAttachments, SetByIdReplacesOnlyAnExistingIdWithContent) {
  const Bytes data = {4, 4, 4};
  // Id 7 at position 1 shows that the lookup goes by id: a helper that took the id for a position
  // would find nothing there.
  auto item = MakeItem({{0, 1, {1}}, {7, 2, {2}}});
  ASSERT_EQ(helper->SetAttachmentById(item.get(), 7, data.data(), 3), S_OK);
  ExpectConsistent(item.get());
  EXPECT_EQ(AttachmentsOf(item.get()), (std::vector<Attachment>{{0, 1, {1}}, {7, 2, data}}));

  // Three calls that must change nothing: id 3 doesn't exist, id 0 exists but the new content has
  // length 0, and type 1 exists but the length is -1.
  const auto before = AttachmentFields(item.get());
  helper->SetAttachmentById(item.get(), 3, data.data(), 3);
  helper->SetAttachmentById(item.get(), 0, data.data(), 0);
  helper->SetAttachmentByType(item.get(), 1, data.data(), -1);
  EXPECT_EQ(AttachmentFields(item.get()), before);
}

TEST_F(RecordHelperAttachments, RemoveRenumbersTheKeptAttachments) {
  auto item = MakeItem({{0, 1, {1}}, {1, 2, {2}}});
  ASSERT_EQ(helper->RemoveAttachment(item.get(), 0), S_OK);
  ExpectConsistent(item.get());
  // The kept attachment had id 1 and moves to id 0, taking its type and content along. That is why
  // the second removal below asks for id 0 again.
  EXPECT_EQ(AttachmentsOf(item.get()), (std::vector<Attachment>{{0, 2, {2}}}));
  EXPECT_EQ(StringOf(item.get(), KFIELD_TITLE), u"Item");

  ASSERT_EQ(helper->RemoveAttachment(item.get(), 0), S_OK);
  std::int32_t count = 0;
  // Removing the last attachment takes the count field away, so reading it fails instead of giving
  // 0.
  EXPECT_EQ(item->GetInt(KFIELD_ATTACHMENTCOUNT, &count), E_FAIL);
  EXPECT_FALSE(HasBlob(item.get(), kestrune::AttachmentContentField(0)));
}

// An item read without contents: removing one attachment must not drop the others.
TEST_F(RecordHelperAttachments, RemoveRefusesWhenAKeptAttachmentHasNoContent) {
  auto item = MakeItem({{0, 1, {1}}, {1, 2, {2}}});
  // The lists and the count still name the second attachment; just its bytes are missing. Removing
  // the first one would have to move content that isn't there, so the call fails before it changes
  // a field.
  item->RemoveBlob(kestrune::AttachmentContentField(1));
  const auto before = AttachmentFields(item.get());
  EXPECT_EQ(helper->RemoveAttachment(item.get(), 0), E_FAIL);
  EXPECT_EQ(AttachmentFields(item.get()), before);
}

// A random sequence of all four operations against a model of the lists.
TEST_F(RecordHelperAttachments, RandomSequenceKeepsTheListsConsistent) {
  // The fixed seed makes a failing step reproducible with the same standard library; how the
  // distribution turns the generator's output into numbers may differ between libraries.
  std::mt19937 random(20261217);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  auto randomBytes = [&] {
    // Sizes start at 1 because the setters ignore empty content, and the model below would then
    // drift from the item.
    Bytes bytes(static_cast<std::size_t>(pick(1, 40)));
    for (BYTE& b : bytes) b = static_cast<BYTE>(pick(0, 255));
    return bytes;
  };
  auto freeId = [](const std::vector<Attachment>& list) {
    std::int32_t id = 0;
    while (std::any_of(list.begin(), list.end(), [&](const Attachment& a) { return a.id == id; })) ++id;
    return id;
  };
  auto setByType = [&](std::vector<Attachment>& list, std::int32_t type, const Bytes& bytes) {
    for (Attachment& a : list) {
      if (a.type == type) {
        a.content = bytes;
        return;
      }
    }
    list.push_back({freeId(list), type, bytes});
  };

  auto item = NewRecord(RECORD_TYPE_ITEM);
  std::vector<Attachment> model;
  for (int step = 0; step < 300; ++step) {
    SCOPED_TRACE(step);
    const Bytes bytes = randomBytes();
    // Both bounds are included, so setting by type and removing each get two of the six values,
    // setting by id and loading a picture one each.
    switch (pick(0, 5)) {
      case 0:
      case 1: {
        // Setting by type replaces an entry of the same type, so the four types limit the list to
        // four attachments with ids 0 to 3. Id 4, which the other cases can pick, therefore
        // exercises an unknown id.
        const int type = pick(1, 4);
        helper->SetAttachmentByType(item.get(), type, bytes.data(), static_cast<int>(bytes.size()));
        setByType(model, type, bytes);
        break;
      }
      case 2: {
        const int id = pick(0, 4);
        helper->SetAttachmentById(item.get(), id, bytes.data(), static_cast<int>(bytes.size()));
        for (Attachment& a : model)
          if (a.id == id) {
            a.content = bytes;
            break;
          }
        break;
      }
      case 3:
      case 4: {
        const int id = pick(0, 4);
        ASSERT_EQ(helper->RemoveAttachment(item.get(), id), S_OK);
        std::vector<Attachment> kept;
        // The model renumbers by adding the kept attachments to an empty list, where each takes
        // the next free id. Removing id 1 from ids 0, 1, 2 leaves ids 0 and 1. An unknown id drops
        // nothing, and the helper is expected to return S_OK for it too.
        for (const Attachment& a : model)
          if (a.id != id) setByType(kept, a.type, a.content);
        model = kept;
        break;
      }
      case 5:
        helper->LoadPictureFromFile(item.get(), WriteFile("random.jpg", bytes).c_str());
        model = {{0, 1, bytes}};
        break;
    }
    ExpectConsistent(item.get());
    // A fatal check, because the later steps would build on a model that no longer matches the
    // item.
    ASSERT_EQ(AttachmentsOf(item.get()), model);
  }
}

}  // namespace
