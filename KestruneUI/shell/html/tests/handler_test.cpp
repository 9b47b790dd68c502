// Pages and pictures of the real data server through the scheme handler.
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "shell/html/HtmlMessages.h"
#include "IKestruneProtocol.h"
#include "QuorPtr.h"
#include "shell/html/SystemPage.h"
#include "html_world.h"

namespace htmltest {
namespace {

using kestruneui::CSystemPage;

class HandlerTest : public HtmlTest {
protected:
  void SetUp() override {
    HtmlTest::SetUp();
    view.setPage(new CSystemPage(false, &view));
    view.resize(640, 480);
    view.show();
  }
  // The selector is placed between single quotes and must not contain one. A missing element and
  // one without text both compare equal to an empty string.
  QString Text(const char* selector) {
    return Js(view.page(), QStringLiteral("(function(){var e=document.querySelector('%1');return e?e.textContent:null;})()")
                               .arg(QString::fromLatin1(selector)))
        .toString();
  }
  // It has no parent in the test shell, so it can outlive TearDown, which deletes the shell before
  // this member is destroyed.
  QWebEngineView view;
};

// An id of 7 gives a query with records=id[7]&recordtype=item.
QUrl ItemUrl(std::int64_t id) {
  return QUrl(QString::fromLatin1(kestruneui::kItemUrlPrefix) + QString::number(id) +
              QString::fromLatin1(kestruneui::kItemUrlSuffix));
}

TEST_F(HandlerTest, SelectedItemShowsWithItsCover) {
  dstest::SetSelection({dstest::Items()[0].id});
  ASSERT_TRUE(LoadAndWait(&view, QUrl(QString::fromLatin1(kestruneui::kSelectedItemsUrl))));
  EXPECT_EQ(Text("h1"), QStringLiteral("First Book"));
  // The cover comes through the handler as a picture.
  const QString waitForCover = QStringLiteral(
      "(function(){var i=document.querySelector('img');return !!i&&i.complete&&i.naturalWidth>0;})()");
  // A broken picture also counts as complete, so the natural width has to be above zero to show
  // that it was decoded.
  EXPECT_TRUE(WaitUntil([&] { return Js(view.page(), waitForCover).toBool(); }, 20000));
}

TEST_F(HandlerTest, MarkupInATitleShowsAsText) {
  // The quote and the closing script tag would end a script string, and the b tag would become an
  // element, if the title reached the page unescaped.
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"\"</script><b>x"}, {KFIELD_MEDIA, u"Book"}});
  ASSERT_TRUE(LoadAndWait(&view, ItemUrl(id)));
  EXPECT_EQ(Text("h1"), QStringLiteral("\"</script><b>x"));
  EXPECT_EQ(Js(view.page(), QStringLiteral("document.querySelectorAll('h1 b').length")).toInt(), 0);
}

TEST_F(HandlerTest, EmptySelectionShowsItsPage) {
  // SetUp has already cleared the selection, so none is set here.
  ASSERT_TRUE(LoadAndWait(&view, QUrl(QString::fromLatin1(kestruneui::kSelectedItemsUrl))));
  EXPECT_EQ(view.page()->url(), QUrl(QString::fromLatin1(kestruneui::kSelectedItemsUrl)));
  EXPECT_FALSE(Text("h1").isEmpty());
  EXPECT_EQ(Text("pre#error"), QString());  // not the handler's own page: the server's
  // Served at the query's address, the page still finds its stylesheet.
  EXPECT_EQ(Js(view.page(), QStringLiteral("getComputedStyle(document.body).textAlign")).toString(), QStringLiteral("center"));
}

TEST_F(HandlerTest, NoServerGivesTheHandlersPage) {
  StopServer();
  // The error page counts as a successful load. TearDown starts the server again for the next
  // test.
  ASSERT_TRUE(LoadAndWait(&view, SystemUrl("retrieve/res/index-l.html")));
  EXPECT_TRUE(Text("pre#error").contains(QStringLiteral("Cannot connect to the pipe. Error code: 2.")));
  EXPECT_TRUE(Text("pre#action").contains(QStringLiteral("GET kestrune://dataserver/retrieve/res/index-l.html")));
}

TEST_F(HandlerTest, PostedFormGetsTheFatalErrorPageAndSendsNothing) {
  ASSERT_TRUE(LoadAndWait(&view, SystemUrl("retrieve/res/error-selempty.htm")));
  Js(view.page(), QStringLiteral("var f=document.createElement('form');f.method='post';"
                                 "f.action='kestrune://dataserver/update/?recordtype=collectionnotes';"
                                 "var t=document.createElement('textarea');t.name='n';t.value='<notes>x</notes>';"
                                 "f.appendChild(t);document.body.appendChild(f);f.submit();"));
  // Submitting the form navigates the main frame to a system address, which the page accepts, so
  // it is the handler that answers with the error.
  EXPECT_TRUE(WaitUntil([&] { return Text("pre#action").contains(QStringLiteral("Fatal error when acquiring post data.")); }));
  EXPECT_EQ(CountFrameMessages(WM_FRAME_DATACHANGED), 0);
}

TEST_F(HandlerTest, OtherHostsAreDenied) {
  // A profile with the handler alone, so nothing but the handler refuses.
  QWebEngineProfile profile;
  quor::CreateObject<IKestruneProtocol>(u"Vostrel", u"IKestruneProtocol")->InstallOn(&profile);
  QWebEngineView plain;
  // The page is the view's child and the view is declared after the profile, so the page is
  // destroyed before the profile it uses.
  plain.setPage(new QWebEnginePage(&profile, &plain));
  EXPECT_FALSE(LoadAndWait(&plain, QUrl(QStringLiteral("kestrune://elsewhere/retrieve/res/index-l.html"))));
  // The same profile loads the right host, so the failure above is due to the host and not to the
  // setup.
  EXPECT_TRUE(LoadAndWait(&plain, SystemUrl("retrieve/res/error-selempty.htm")));
}

}  // namespace
}  // namespace htmltest
