// Retrieve requests over the socket against the SQLite library and the
// default theme: plain paths, item pages and pictures, attachments, the
// selection, the import results and the play pages.
#include <gtest/gtest.h>

#include "IKestruneRecordSet.h"
#include "ds_environment.h"
#include "server_fixture.h"

namespace dstest {
namespace {

// Failures arrive as ordinary HTML pages, so the tests recognise them by a piece of the page's
// text.
constexpr std::string_view kServerError = "could not be made";
constexpr std::string_view kSelectionEmpty = "No item selected";
constexpr std::string_view kPngSignature = "\x89PNG";

using RetrieveTest = ServerTest;

// The extra text goes in before the records and must bring its own ampersand, as in
// "&range=attachment[1]". The size is part of each URL, also where the output is HTML.
std::string ItemUrl(const char* output, std::int64_t id, std::string_view extra = "") {
  return "retrieve/?output=" + std::string(output) + "&style=virtualshelfcrop" + std::string(extra) +
         "&records=id[" + std::to_string(id) + "]&recordtype=item&size=pixel[120]";
}

TEST_F(RetrieveTest, PlainPathsByStatusAndType) {
  // The type alone does not tell a good HTML page from the error page, so each case also names a
  // piece of the body. Names with a second dot, a slash of either kind or no extension get the
  // error page.
  const struct {
    const char* path;
    std::string_view type;
    std::string_view contains;  // a piece of the body
  } cases[] = {
      {"retrieve/res/index-l.html", "text/html", "showStartPage"},
      {"retrieve/res/error-selempty.htm", "text/html", kSelectionEmpty},
      {"retrieve/res/start.css?v=2", "text/css", "font:"},
      {"retrieve/res/start.js", "text/javascript", "function"},
      {"retrieve/res/star16.png", "image/png", kPngSignature},
      {"retrieve/style.css", "text/css", "{"},  // a member of the current theme
      {"retrieve/STYLE.CSS", "text/html", kServerError},  // members match exactly
      {"retrieve/res/missing.css", "text/html", kServerError},
      {"retrieve/res/start.bmp", "text/html", kServerError},
      {"retrieve/res/a.b.png", "text/html", kServerError},
      {"retrieve/res/../html/start.css", "text/html", kServerError},
      {"retrieve/res/sub/start.css", "text/html", kServerError},
      {"retrieve/res/sub\\start.css", "text/html", kServerError},
      {"retrieve/noextension", "text/html", kServerError},
  };
  for (const auto& c : cases) {
    const Reply reply = Get(c.path);
    EXPECT_EQ(reply.type, c.type) << c.path;
    EXPECT_NE(reply.body.find(c.contains), std::string::npos) << c.path;
  }
}

TEST_F(RetrieveTest, ItemPageAndPictures) {
  const LibraryItem& item = Items()[1];
  const Reply page = Get(ItemUrl("html", item.id));
  EXPECT_EQ(page.type, "text/html");
  EXPECT_NE(page.body.find("Second Book"), std::string::npos);
  // The absence of another title shows that the id filter was applied, not just that some page
  // came back.
  EXPECT_EQ(page.body.find("First Book"), std::string::npos);

  const Reply picture = Get(ItemUrl("png", item.id));
  EXPECT_EQ(picture.type, "image/png");
  EXPECT_TRUE(picture.body.starts_with(kPngSignature));

  // The back cover is the item's second attachment, id 1.
  const Reply attachment = Get(ItemUrl("jpg", item.id, "&range=attachment[1]"));
  EXPECT_EQ(attachment.type, "image/jpg");
  // The stored bytes come back unchanged, although the URL also asks for a width of 120.
  EXPECT_EQ(attachment.body, BackCoverBytes());

  // In turn: a JPG without an attachment range, an attachment the item does not have, an unknown
  // item, and XML output for a retrieve.
  for (const std::string& failing : {ItemUrl("jpg", item.id), ItemUrl("jpg", item.id, "&range=attachment[7]"),
                                     ItemUrl("html", 999999), ItemUrl("xml", item.id)}) {
    const Reply reply = Get(failing);
    EXPECT_NE(reply.body.find(kServerError), std::string::npos) << failing;
  }
}

// An item without pictures has a page too (a new item, say, opened with a
// double click).
TEST_F(RetrieveTest, ItemPageWithoutPictures) {
  const std::int64_t bare = AddItem({{KFIELD_TITLE, u"Bare Book"}, {KFIELD_MEDIA, u"Book"}}, {}, false);
  const Reply page = Get(ItemUrl("html", bare));
  // The reply is already held, so the item can go before the checks and the other tests find the
  // library as it was.
  RemoveExtraItems();
  EXPECT_EQ(page.type, "text/html");
  EXPECT_NE(page.body.find("Bare Book"), std::string::npos);
  EXPECT_EQ(page.body.find(kServerError), std::string::npos);
}

TEST_F(RetrieveTest, SelectedItems) {
  const std::string page = "retrieve/?output=html&style=currenttheme&range=&records=selected&recordtype=item";
  // The server runs in this process and reads the selection at each request, so setting it between
  // two Gets changes the answer to the same URL.
  SetSelection({});
  EXPECT_NE(Get(page).body.find(kSelectionEmpty), std::string::npos);

  SetSelection({Items()[2].id});
  EXPECT_NE(Get(page).body.find("Third Book"), std::string::npos);
  SetSelection({Items()[0].id, Items()[2].id});
  // One page for both: it names the items' ids.
  EXPECT_NE(Get(page).body.find("data-ids=\"" + std::to_string(Items()[0].id) + "," + std::to_string(Items()[2].id) + "\""),
            std::string::npos);
  // Two selected items make one picture, not one for each.
  EXPECT_TRUE(Get("retrieve/?output=png&style=virtualshelf&records=selected&recordtype=item").body.starts_with(kPngSignature));
  SetSelection({});
}

TEST_F(RetrieveTest, PlayPageWithoutItemsIsStillRendered) {
  const Reply page = Get("retrieve/?output=html&style=playmusic&elevatedzone");
  EXPECT_EQ(page.type, "text/html");
  // The request names no records, and having none to play is not an error.
  EXPECT_EQ(page.body.find(kServerError), std::string::npos);
}

// Publishes a result set in the options store's slot while it lives.
class PublishedResults {
public:
  // The type is set before the records are added, and the set is published last, so the slot does
  // not show a half-filled set to a server thread.
  PublishedResults() {
    QuorCreate(u"KestruneDL", u"IKestruneRecordSet", &m_set);
    m_set->SetType(RECORD_TYPE_ITEM);
    for (const LibraryItem& item : Items()) m_set->AppendRecord(ReadItem(item.id).get(), 1);
    Publish(m_set);
  }
  // The slot is cleared before the release, so it does not point to a set that is gone.
  ~PublishedResults() {
    Publish(nullptr);
    m_set->Release();
  }
  // GetSharedPtr gives the address of the slot, and the pointer is written through it while the
  // store is locked. The slot takes no reference of its own here; the set lives by the one in
  // m_set.
  static void Publish(IKestruneRecordSet* set) {
    void** slot = nullptr;
    Options()->Lock();
    Options()->GetSharedPtr(ImportResultSetPointer, &slot);
    *slot = set;
    Options()->Unlock();
  }

private:
  IKestruneRecordSet* m_set = nullptr;
};

TEST_F(RetrieveTest, ImportResults) {
  const std::string page = "retrieve/?output=html&style=currenttheme&range=&records=importresult&recordtype=item";
  const auto picture = [](const char* records) {
    return "retrieve/?output=png&style=virtualshelfcrop&records=" + std::string(records) +
           "&recordtype=item&size=pixel[120]";
  };
  // Must come before the results are published below; without a set the same URL gives the error
  // page.
  EXPECT_NE(Get(page).body.find(kServerError), std::string::npos);  // nothing published

  // Lives to the end of the test, and its destructor empties the slot again.
  const PublishedResults results;
  const Reply all = Get(page);
  EXPECT_EQ(all.type, "text/html");
  EXPECT_EQ(all.body.find(kServerError), std::string::npos);
  EXPECT_NE(all.body.find("Third Book"), std::string::npos);
  EXPECT_NE(Get("retrieve/?output=html&records=importresult[1]&recordtype=item").body.find("First Book"),
            std::string::npos);
  EXPECT_TRUE(Get(picture("importresult[2]")).body.starts_with(kPngSignature));
  EXPECT_NE(Get(picture("importresult[3]")).body.find(kServerError), std::string::npos);
  // The whole set can be shown as a page, but a picture needs an index.
  EXPECT_NE(Get(picture("importresult")).body.find(kServerError), std::string::npos);
}

TEST_F(RetrieveTest, InsertAndRemoveAnnounceAChange) {
  // The count runs on across tests, so only the difference is meaningful.
  const int before = DataChangedCount();
  EXPECT_NE(Get("insert/").body.find(kServerError), std::string::npos);
  EXPECT_NE(Post("remove/?records=id[1]", "<x/>").body.find(kServerError), std::string::npos);
  // Both requests were answered with the error page, yet each counts as one change.
  EXPECT_EQ(DataChangedCount(), before + 2);
}

}  // namespace
}  // namespace dstest
