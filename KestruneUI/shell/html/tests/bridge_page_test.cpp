// The script bridge from real pages: calls, updates through XHR and fetch,
// and foreign documents, which get no bridge.
#include <QDesktopServices>
#include <QTcpServer>
#include <QTest>
#include <QWebEngineView>

#include "shell/html/CtlHtml.h"
#include "shell/html/HtmlMessages.h"
#include "IKestruneExternalDispatch.h"
#include "shell/html/SystemPage.h"
#include "html_world.h"

namespace htmltest {
namespace {

using kestruneui::CCtlHtml;

// Each test gets a fresh item view inside the test shell's frame window, with a plain system page
// loaded so that scripts have a document with the bridge in it. Calls go in through Try or Js, and
// their effects are read from the frame's recorded messages or the library.
class BridgePageTest : public HtmlTest {
protected:
  void SetUp() override {
    HtmlTest::SetUp();
    view = new CCtlHtml(&shell->frame.window);
    view->resize(640, 480);
    shell->frame.window.show();
    SendMessageW(view, UWM_HTML_INIT, 0, 0);
    // The page may be made only after the init message has returned, so the test waits for it
    // before touching view->page().
    ASSERT_TRUE(WaitUntil([&] { return view->PageMade(); }));
    ASSERT_TRUE(LoadAndWait(view, SystemUrl("retrieve/res/error-selempty.htm")));
  }
  void TearDown() override {
    // The view is a child of the shell's window, so it has to go before the base class deletes the
    // shell; the other way round it would be deleted twice.
    delete view;
    HtmlTest::TearDown();
  }
  // Runs `script` inside try; answers its value, or "threw".
  QVariant Try(const QString& script) {
    // An exception would otherwise come back as an empty value, just like a call that returns
    // undefined. The script has to be a single expression, since it is placed after return.
    return Js(view->page(), "(function(){try{return " + script + ";}catch(e){return 'threw';}})()");
  }
  CCtlHtml* view = nullptr;
};

TEST_F(BridgePageTest, CommandsReachTheFrameAfterThePromptReturns) {
  EXPECT_EQ(Try(QStringLiteral("window.external.executeid(40003)")), QVariant());
  // The method name is accepted in either case. The frame gets the low 16 bits of the number:
  // 0x12345 arrives as 0x2345, while 40003 fits and stays as it is.
  EXPECT_EQ(Try(QStringLiteral("window.external.ExecuteID(0x12345)")), QVariant());
  ASSERT_TRUE(WaitUntil([&] { return CountFrameMessages(WM_COMMAND) == 2; }));
  EXPECT_EQ(FrameMessages()[0].wParam, 40003u);
  EXPECT_EQ(FrameMessages()[1].wParam, 0x2345u);
}

TEST_F(BridgePageTest, BadCallsThrowAndSendNothing) {
  for (const char* call : {"window.external.ExecuteID()", "window.external.ExecuteID(1,2)",
                           "window.external.ExecuteID('abc')", "window.external.NoSuchMethod(1)"})
    EXPECT_EQ(Try(QString::fromLatin1(call)).toString(), QStringLiteral("threw")) << call;
  // FrameMessages runs the event loop before it answers, so a command that was posted late would
  // still show up here.
  EXPECT_TRUE(FrameMessages().empty());
}

TEST_F(BridgePageTest, ImportResultSelectAnswersThePanesValue) {
  QWidget pane;
  // The pane is entered in the pool under its kind and id, and the message meant for it is
  // recorded in the pool's sent list.
  shell->pool.windows[{CTLKIND_BOTTOMPANE, IDC_BOTTOMPANE}] = &pane;
  // False is a telling answer: it differs from the undefined that a call without a result gives,
  // so it must have come from the pane.
  shell->pool.paneAnswer = VARIANT_FALSE;
  EXPECT_EQ(Try(QStringLiteral("window.external.ImportResult_Select(3,true)")), QVariant(false));
  ASSERT_EQ(shell->pool.sent.size(), 1u);
  EXPECT_EQ(shell->pool.sent[0].wParam, 3u);
}

// The attributes use single quotes because the callers put this text inside a double-quoted script
// string. The title is inserted unescaped, so it must hold no quotes or markup.
QString TitleUpdate(std::int64_t id, const char* title) {
  return QStringLiteral("<kestrunelw><items><item><field id='x10000002'>%1</field>"
                        "<field id='x10000006'>%2</field></item></items></kestrunelw>")
      .arg(id)
      .arg(QString::fromUtf8(title));
}

TEST_F(BridgePageTest, UpdatesTravelThroughTheBridge) {
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"Before"}, {KFIELD_MEDIA, u"Book"}});
  // A synchronous XHR: answered inside send, with the server's text and type.
  const QString xhr = QStringLiteral(
      "(function(){var x=new XMLHttpRequest();x.open('POST','/update/?recordtype=item',false);"
      "x.send(\"%1\");return x.status+' '+x.getResponseHeader('Content-Type')+' '+x.responseText;})()");
  EXPECT_EQ(Js(view->page(), xhr.arg(TitleUpdate(id, "After XHR"))).toString(),
            QStringLiteral("200 text/xml <Operation>Successful<Field id=\"x10000006\" stored=\"true\"/></Operation>"));
  // Reads the title from the library and not from the page, so it shows what was really stored.
  auto title = [&] {
    const auto item = dstest::ReadItem(id);
    const char16_t* value = nullptr;
    return SUCCEEDED(item->GetString(KFIELD_TITLE, &value)) && value ? std::u16string(value) : std::u16string();
  };
  EXPECT_EQ(title(), u"After XHR");
  EXPECT_TRUE(WaitUntil([&] { return CountFrameMessages(WM_FRAME_DATACHANGED) == 1; }));

  // An asynchronous fetch.
  const QString fetch = QStringLiteral(
      "window.fetchDone=null;fetch('kestrune://dataserver/update/?recordtype=item',{method:'POST',body:\"%1\"})"
      ".then(function(r){return r.text().then(function(t){window.fetchDone=r.status+' '+t;});});");
  Js(view->page(), fetch.arg(TitleUpdate(id, "After fetch")));
  // The script returns before the fetch has finished, so its outcome is left in a window variable
  // that is polled until it is no longer null.
  EXPECT_TRUE(WaitUntil([&] { return !Js(view->page(), QStringLiteral("window.fetchDone")).isNull(); }));
  EXPECT_EQ(Js(view->page(), QStringLiteral("window.fetchDone")).toString(),
            QStringLiteral("200 <Operation>Successful<Field id=\"x10000006\" stored=\"true\"/></Operation>"));
  EXPECT_EQ(title(), u"After fetch");

  dstest::IntOption(InfoIntOption::ReadOnly) = 1;
  // A refused update still has status 200; only the body tells, with Failed and stored="false".
  EXPECT_EQ(Js(view->page(), xhr.arg(TitleUpdate(id, "Refused"))).toString(),
            QStringLiteral("200 text/xml <Operation>Failed<Field id=\"x10000006\" stored=\"false\"/></Operation>"));
  // The option outlives this test, so it is put back. The check above is an EXPECT, which lets
  // this line run even when it fails.
  dstest::IntOption(InfoIntOption::ReadOnly) = 0;
  EXPECT_EQ(title(), u"After fetch");
}

// A system page holding a data: frame whose script tries the bridge, both
// through window.external and through a forged prompt.
constexpr const char* kForeignFrame = R"(
  (function () {
    var script = "window.parent.postMessage({kind: typeof window.external.ExecuteID," +
        " forged: prompt('\u2063kestrune-bridge\u2063' + JSON.stringify({call: 'ExecuteID', args: [40003]}))}, '*');";
    var frame = document.createElement('iframe');
    frame.src = 'data:text/html;charset=utf-8,' + encodeURIComponent('<script>' + script + '</scr' + 'ipt>');
    window.addEventListener('message', function (e) { window.foreign = e.data; });
    document.body.appendChild(frame);
  })())";

TEST_F(BridgePageTest, ForeignFramesGetNoBridge) {
  // Shows first that the surrounding page does have the bridge, so its absence in the frame means
  // something.
  EXPECT_EQ(Js(view->page(), QStringLiteral("typeof window.external.ExecuteID")).toString(), QStringLiteral("function"));
  Js(view->page(), QString::fromLatin1(kForeignFrame));
  // A data: frame has an origin of its own and the page cannot look into it, so the frame reports
  // its findings by postMessage.
  ASSERT_TRUE(WaitUntil([&] { return !Js(view->page(), QStringLiteral("window.foreign")).isNull(); }));
  const QVariantMap foreign = Js(view->page(), QStringLiteral("window.foreign")).toMap();
  EXPECT_EQ(foreign.value("kind").toString(), QStringLiteral("undefined"));
  // The forged prompt came back as null, so the call was refused; had it passed, the frame window
  // would have received command 40003.
  EXPECT_TRUE(foreign.value("forged").isNull());
  EXPECT_TRUE(FrameMessages().empty());
}

TEST_F(BridgePageTest, WebLinksGoToTheDesktopAndNothingLoadsFromTheNetwork) {
  QTcpServer server;
  // A local listener stands for the network: a connection to it would mean that a system page had
  // loaded something from outside.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  int connections = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] { ++connections; });
  const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
  UrlRecorder recorder;
  // Takes the place of the desktop's browser for http addresses, so the opened address is recorded
  // and no browser starts.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");

  // A picture from the network never loads into a system page.
  Js(view->page(), QStringLiteral("window.imageFailed=false;var i=document.createElement('img');"
                                  "i.onerror=function(){window.imageFailed=true;};i.src='%1cover.png';"
                                  "document.body.appendChild(i);")
                       .arg(address));
  EXPECT_TRUE(WaitUntil([&] { return Js(view->page(), QStringLiteral("window.imageFailed")).toBool(); }));

  // A click on a web link opens it on the desktop; the view keeps its page.
  const QUrl before = view->page()->url();
  Js(view->page(), QStringLiteral("var a=document.createElement('a');a.href='%1page';a.id='web';a.textContent='web';"
                                  "a.style='position:fixed;left:0;top:0;width:100px;height:40px;display:block';"
                                  "document.body.appendChild(a);")
                       .arg(address));
  // A real mouse click is needed, because the page hands on only navigations of the link-clicked
  // type. It goes to the widget that draws the page, and 20, 20 lies inside the 100 by 40 link at
  // the top left.
  QTest::mouseClick(view->focusProxy() ? view->focusProxy() : view, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(WaitUntil([&] { return !recorder.urls.empty(); }));
  ASSERT_EQ(recorder.urls.size(), 1u);
  EXPECT_EQ(recorder.urls[0], QUrl(address + "page"));
  EXPECT_EQ(view->page()->url(), before);
  // The recorder is a local object, so it must not stay registered after the test.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  // A pending connection is announced through the event loop, so the loop runs once more before
  // the count is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(connections, 0);
}

}  // namespace
}  // namespace htmltest
