// The default theme's item page on the real data server and bridge: hostile
// item text in read and edit mode, editing with key events, checks and
// warnings at the fields, refused saves, several items at once, and the
// refresh in edit mode that keeps what the user is typing.
#include <QApplication>
#include <QCursor>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

#include "shell/html/CtlHtml.h"
#include "shell/html/HtmlMessages.h"
#include "KestruneFields.h"
#include "html_world.h"
#include "platform/diag.h"
#include "platform/ui/modal.h"

namespace htmltest {
namespace {

using kestruneui::CCtlHtml;

// Item text that would become markup or script if the page let it.
const char16_t* const kHostile[] = {
    u"<img src=x onerror=\"window.__hit=1;window.external.ExecuteID(40003)\">",
    u"\"><script>window.__hit=1</script><x a=\"",
    u"'><svg onload=window.__hit=1>",
    u"</textarea><script>window.__hit=1</script>",
    u"[SpecialField:0x11001001] &amp; &lt;b&gt; \\ \u0416\u0443\u043a \U0001F600",
    u"javascript:window.__hit=1",
    u"</div></td></tr></table><iframe src=\"javascript:window.parent.__hit=1\"></iframe>",
};

std::u16string Text(std::int64_t id, FieldId field) {
  const auto item = dstest::ReadItem(id);
  const char16_t* value = nullptr;
  return item && SUCCEEDED(item->GetString(field, &value)) && value ? std::u16string(value) : std::u16string();
}

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

class ItemPageTest : public HtmlTest {
protected:
  void SetUp() override {
    HtmlTest::SetUp();
    QWidget& frame = shell->frame.window;
    view = new CCtlHtml(&frame);
    view->setGeometry(0, 0, 800, 600);
    frame.show();
    frame.activateWindow();
    SendMessageW(view, UWM_HTML_INIT, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return view->PageMade() && !view->page()->isLoading(); }));
  }
  void TearDown() override {
    dstest::IntOption(InfoIntOption::DetailMode) = 0;
    dstest::IntOption(InfoIntOption::ReadOnly) = 0;
    delete view;
    HtmlTest::TearDown();
  }
  // Shows the page of these items in this DetailMode.
  void Show(const std::vector<std::int64_t>& ids, int mode) {
    dstest::IntOption(InfoIntOption::DetailMode) = mode;
    dstest::SetSelection(ids);
    ASSERT_TRUE(LoadAndWait(view, QUrl(QString::fromLatin1(kestruneui::kSelectedItemsUrl))));
  }
  QVariant Page(const QString& script) { return Js(view->page(), script); }
  static QString Control(FieldId field) {
    return QStringLiteral("document.querySelector('.control[data-field=x%1]')").arg(field, 0, 16);
  }
  QString Value(FieldId field) { return Page(Control(field) + QStringLiteral(".value")).toString(); }
  QString Message(FieldId field) {
    return Page(QStringLiteral("(document.querySelector('.field[data-field=x%1] .message')||{}).textContent||''")
                    .arg(field, 0, 16))
        .toString();
  }
  // Puts the keyboard into the field's control, its text selected.
  void Focus(FieldId field) {
    view->setFocus();
    Page(Control(field) + QStringLiteral(".focus();") + Control(field) + QStringLiteral(".select();"));
  }
  void Type(const QString& text) { QTest::keyClicks(view->focusProxy(), text); }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(view->focusProxy(), key, modifiers);
  }
  bool NothingInjected() {
    // The page's two scripts, the pictures the page itself asks for, and no
    // element with an event handler attribute.
    return Page(QStringLiteral(
                    "window.__hit === undefined && "
                    "document.querySelectorAll('script,iframe,svg,object,embed').length === 2 && "
                    "Array.from(document.images).every(i => i.src.startsWith('kestrune://dataserver/retrieve/?output=')) && "
                    "Array.from(document.querySelectorAll('*')).every(e => "
                    "  Array.from(e.attributes).every(a => !a.name.toLowerCase().startsWith('on')))"))
               .toBool() &&
           FrameMessages().empty();
  }

  CCtlHtml* view = nullptr;
};

TEST_F(ItemPageTest, HostileItemTextStaysTextInReadAndEditMode) {
  std::vector<std::pair<FieldId, std::u16string>> texts;
#define KESTRUNE_HOSTILE_TEXT(name, id, type)                                                     \
  if (FIELD_TYPE_##type == FIELD_TYPE_STRING && (id) >= KFIELD_TITLE && (id) <= KFIELD_PLOT) \
    texts.emplace_back(id, kHostile[texts.size() % std::size(kHostile)]);
  KESTRUNE_FIELD_TABLE(KESTRUNE_HOSTILE_TEXT)
#undef KESTRUNE_HOSTILE_TEXT
  const std::int64_t id = dstest::AddItem(texts);
  const std::u16string title = Text(id, KFIELD_TITLE);
  const std::u16string description = Text(id, KFIELD_DESCRIPTION);

  for (const int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    Show({id}, mode);
    EXPECT_TRUE(NothingInjected());
    if (mode % 2 == 0) {
      EXPECT_EQ(Page(QStringLiteral("document.querySelector('.field.title h1').textContent")).toString(), Q(title));
      EXPECT_EQ(Page(QStringLiteral("document.querySelector('[data-field=x10000014] .text').textContent")).toString(),
                Q(description));
      // Into edit mode and back, as the program switches it.
      dstest::IntOption(InfoIntOption::DetailMode) = mode + 1;
      SendMessageW(view, UWM_HTML_SETVIEWMODE, 0, 0);
    }
    EXPECT_EQ(Value(KFIELD_TITLE), Q(title));
    EXPECT_EQ(Value(KFIELD_DESCRIPTION), Q(description));
    EXPECT_TRUE(NothingInjected());
  }
}

// In a pane as narrow as the right pane of a 1024 x 700 window the page
// never scrolls sideways, in read and in edit mode, also with long unbroken
// values, a status with dates and both covers.
TEST_F(ItemPageTest, NarrowPaneHasNoSidewaysScrolling) {
  const std::u16string unbroken(70, u'W');
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"A Sea of Quiet Harbours " + unbroken},
                                           {KFIELD_AUTHORS, unbroken},
                                           {KFIELD_PUBLISHER, u"Harbour Press " + unbroken},
                                           {KFIELD_MEDIA, u"Paperback"},
                                           {KFIELD_ISBN, u"978-0-00-000000-2"},
                                           {KFIELD_DETAILURL, u"https://example.org/" + unbroken},
                                           {KFIELD_DESCRIPTION, unbroken},
                                           {KFIELD_STATUSTARGET, unbroken}},
                                          {{KFIELD_RELEASEDATE, 46000}, {KFIELD_STATUSBEGINDATE, 46000},
                                           {KFIELD_STATUSENDDATE, 46010}});
  view->setGeometry(0, 0, 270, 600);
  for (const int mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    Show({id}, mode);
    const QString widths = QStringLiteral(
        "document.scrollingElement.scrollWidth + ' ' + document.scrollingElement.clientWidth + ' ' + "
        "Array.from(document.querySelectorAll('body *')).filter(e => e.getBoundingClientRect().right > "
        "document.scrollingElement.clientWidth + 1).map(e => e.tagName + '.' + e.className).slice(0, 5).join(',')");
    const QStringList seen = Page(widths).toString().split(u' ');
    ASSERT_GE(seen.size(), 2);
    EXPECT_LE(seen[0].toInt(), seen[1].toInt()) << Page(widths).toString().toStdString();
  }
}

TEST_F(ItemPageTest, FieldsAreSavedOnEnterAndWhenLeftAndEscapeRestores) {
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"New item"}, {KFIELD_MEDIA, u"Book"}});
  Show({id}, 1);
  // A page that loads in edit mode leaves the keyboard where it is; the
  // user starting to edit the item (Edit item, New item) puts it into the
  // title, its text selected: typing replaces it.
  view->setFocus();
  EXPECT_TRUE(Page(QStringLiteral("document.activeElement === document.body")).toBool());
  SendMessageW(view, UWM_HTML_STARTEDITING, 0, reinterpret_cast<LPARAM>(&id));
  ASSERT_TRUE(WaitUntil([&] {
    return Page(QStringLiteral("document.activeElement.dataset.field")).toString() == QStringLiteral("x10000006");
  }));
  Type(QStringLiteral("Moby Dick"));
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Text(id, KFIELD_TITLE) == u"Moby Dick"; }));
  EXPECT_TRUE(WaitUntil([&] { return CountFrameMessages(WM_FRAME_DATACHANGED) == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_TITLE) == QStringLiteral("Saved."); }));

  // Tab moves on in page order; leaving the authors saves them, one a line.
  Key(Qt::Key_Tab);  // original title
  Key(Qt::Key_Tab);  // authors
  // The keys reach the page's process apart from the script that reads the focus.
  EXPECT_TRUE(WaitUntil([&] {
    return Page(QStringLiteral("document.activeElement.dataset.field")).toString() == QStringLiteral("x10000025");
  }));
  Type(QStringLiteral("Herman Melville"));
  Key(Qt::Key_Return);
  Type(QStringLiteral("A. N. Other"));
  Key(Qt::Key_Tab);
  ASSERT_TRUE(WaitUntil([&] { return Text(id, KFIELD_AUTHORS) == u"Herman Melville\r\nA. N. Other"; }));

  // Escape brings the stored value back and saves nothing.
  Focus(KFIELD_PUBLISHER);
  Type(QStringLiteral("Nobody"));
  ASSERT_TRUE(WaitUntil([&] { return Value(KFIELD_PUBLISHER) == QStringLiteral("Nobody"); }));
  Key(Qt::Key_Escape);
  EXPECT_TRUE(WaitUntil([&] { return Value(KFIELD_PUBLISHER).isEmpty(); }));
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(id, KFIELD_PUBLISHER), u"");

  // A blank title and a wrong date are refused at the field, the text kept.
  Focus(KFIELD_TITLE);
  Type(QStringLiteral("   "));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_TITLE) == QStringLiteral("The title may not be empty."); }));
  EXPECT_EQ(Value(KFIELD_TITLE), QStringLiteral("   "));
  Key(Qt::Key_Escape);
  Focus(KFIELD_RELEASEDATE);
  Type(QStringLiteral("13/45/2020"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_RELEASEDATE).startsWith(QStringLiteral("Type a date such as")); }));
  Focus(KFIELD_RELEASEDATE);
  Type(QStringLiteral("2/3/2021"));
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Message(KFIELD_RELEASEDATE) == QStringLiteral("Saved."); }));
  double date = 0;
  dstest::ReadItem(id)->GetDouble(KFIELD_RELEASEDATE, &date);
  EXPECT_EQ(date, 44230);  // 3 February 2021
  Focus(KFIELD_NUMPAGES);
  Type(QStringLiteral("12a"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_NUMPAGES) == QStringLiteral("Type a whole number, or leave the field empty."); }));

  // A wrong check digit warns; Enter again saves it as typed.
  Focus(KFIELD_ISBN);
  Type(QStringLiteral("978-3-16-148410-1"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_ISBN) == QStringLiteral("The check digit does not match (it would be 0). Press Enter again to save it as typed."); }));
  EXPECT_EQ(Text(id, KFIELD_ISBN), u"");
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Text(id, KFIELD_ISBN) == u"978-3-16-148410-1"; }));

  // Stars set the rating; the page's values stay as typed after the refresh
  // that the data change brings, without a reload.
  QSignalSpy loads(view->page(), &QWebEnginePage::loadStarted);
  Page(QStringLiteral("document.querySelectorAll('.control.stars .star')[3].click()"));
  ASSERT_TRUE(WaitUntil([&] {
    int rating = 0;
    return SUCCEEDED(dstest::ReadItem(id)->GetInt(KFIELD_RATING, &rating)) && rating == 40;
  }));
  Focus(KFIELD_PUBLISHER);
  Type(QStringLiteral("Harper"));
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);
  WaitUntil([] { return false; }, 500);
  EXPECT_EQ(loads.size(), 0);
  EXPECT_EQ(Value(KFIELD_PUBLISHER), QStringLiteral("Harper"));
  EXPECT_TRUE(WaitUntil([&] {
    return Page(QStringLiteral("document.activeElement.dataset.field")).toString() == QStringLiteral("x1000000b");
  }));
}

// A new media shows the fields of its kind in place: no reload, the
// keyboard stays in the media field, so Tab goes on to the next field and
// no typed key is lost.
TEST_F(ItemPageTest, ANewMediaShowsItsFieldsInPlaceAndKeepsTheKeyboard) {
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"Kept"}, {KFIELD_MEDIA, u"Book"}});
  Show({id}, 1);
  const QString directorsShown = QStringLiteral("!document.querySelector('.field[data-field=x1000001f]').hidden");
  EXPECT_FALSE(Page(directorsShown).toBool());
  QSignalSpy loads(view->page(), &QWebEnginePage::loadStarted);
  Focus(KFIELD_MEDIA);
  Type(QStringLiteral("DVD"));
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Text(id, KFIELD_MEDIA) == u"DVD"; }));
  SendMessageW(view, UWM_HTML_REFRESH, 0, 0);  // as the data change brings it
  ASSERT_TRUE(WaitUntil([&] { return Page(directorsShown).toBool(); }));
  EXPECT_EQ(loads.size(), 0);
  EXPECT_EQ(Page(QStringLiteral("document.activeElement.dataset.field")).toString(), QStringLiteral("x1000000a"));
  Key(Qt::Key_Tab);
  Type(QStringLiteral("2"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Text(id, KFIELD_NUMMEDIA) == u"2"; }));
  EXPECT_EQ(Text(id, KFIELD_TITLE), u"Kept");
}

TEST_F(ItemPageTest, RefusedSavesSayWhyAndKeepTheText) {
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"Kept"}, {KFIELD_MEDIA, u"Book"}});
  Show({id}, 1);
  dstest::IntOption(InfoIntOption::ReadOnly) = 1;
  Focus(KFIELD_TITLE);
  Type(QStringLiteral("Changed"));
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_TITLE).contains(QStringLiteral("read-only")); }));
  EXPECT_EQ(Value(KFIELD_TITLE), QStringLiteral("Changed"));
  EXPECT_EQ(Text(id, KFIELD_TITLE), u"Kept");

  // Without the data server the page says the connection was lost.
  dstest::IntOption(InfoIntOption::ReadOnly) = 0;
  StopServer();
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Message(KFIELD_TITLE).contains(QStringLiteral("connection")); }));
  EXPECT_EQ(Text(id, KFIELD_TITLE), u"Kept");
  StartServer();
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Text(id, KFIELD_TITLE) == u"Changed"; }));
}

// Typed as key presses, as the desktop delivers them: a character beyond 16
// bits reaches the library whole, not as a private-use one.
TEST_F(ItemPageTest, EmojiTypedAsKeysAreStoredWhole) {
  const std::int64_t id = dstest::AddItem({{KFIELD_TITLE, u"Kept"}, {KFIELD_MEDIA, u"Book"}});
  Show({id}, 1);
  Focus(KFIELD_SERIES);
  Type(QStringLiteral("Tom "));
  for (const char32_t character : {U'\U0001F600', U' ', U'\u0416'}) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent key(type, static_cast<int>(character), Qt::NoModifier, QString::fromUcs4(&character, 1));
      QApplication::sendEvent(view->focusProxy(), &key);
    }
  }
  Key(Qt::Key_Return);
  EXPECT_TRUE(WaitUntil([&] { return Text(id, KFIELD_SERIES) == u"Tom \U0001F600 \u0416"; }))
      << QString::fromStdU16String(Text(id, KFIELD_SERIES)).toStdString();
}

TEST_F(ItemPageTest, SeveralItemsAreWrittenInOneRequestOnlyWhereChanged) {
  const std::int64_t a = dstest::AddItem({{KFIELD_TITLE, u"A"}, {KFIELD_MEDIA, u"Book"}, {KFIELD_PUBLISHER, u"P1"}});
  const std::int64_t b = dstest::AddItem({{KFIELD_TITLE, u"B"}, {KFIELD_MEDIA, u"Book"}, {KFIELD_PUBLISHER, u"P2"}});
  Show({a, b}, 1);
  EXPECT_EQ(Value(KFIELD_PUBLISHER), QString());
  EXPECT_EQ(Page(Control(KFIELD_PUBLISHER) + QStringLiteral(".placeholder")).toString(),
            QStringLiteral("Differs between the selected items"));
  EXPECT_EQ(Value(KFIELD_MEDIA), QStringLiteral("Book"));
  // Passing through a differing field writes nothing.
  Focus(KFIELD_PUBLISHER);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(a, KFIELD_PUBLISHER), u"P1");
  Focus(KFIELD_PUBLISHER);
  Type(QStringLiteral("Same"));
  Key(Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return Text(a, KFIELD_PUBLISHER) == u"Same" && Text(b, KFIELD_PUBLISHER) == u"Same"; }));
  EXPECT_EQ(CountFrameMessages(WM_FRAME_DATACHANGED), 1);
  EXPECT_EQ(Text(a, KFIELD_TITLE), u"A");
  EXPECT_EQ(Text(b, KFIELD_TITLE), u"B");
}

// The page's buttons take Enter as they take Space. A button pressed from
// the keyboard leaves itself as the place of the menu its call opens; a
// click leaves the mouse pointer. Removing a picture is asked as a question,
// and No keeps the picture.
TEST_F(ItemPageTest, PictureButtonsTakeEnterAnchorTheirMenuAndAskBeforeRemoving) {
  struct Box {
    std::u16string caption;
    UINT type;
  };
  static std::vector<Box> boxes;
  static int answer = IDNO;
  boxes.clear();
  QuorSetMessageBoxHook(
      [](void*, HWND, const char16_t*, const char16_t* caption, UINT type) {
        boxes.push_back({caption, type});
        return answer;
      },
      nullptr);
  Show({dstest::Items()[0].id}, 1);
  const auto press = [&](const char* button, Qt::Key key) {
    view->setFocus();
    Page(QStringLiteral("document.querySelector('%1').focus();").arg(QLatin1String(button)));
    EXPECT_TRUE(WaitUntil([&] {
      return Page(QStringLiteral("document.activeElement === document.querySelector('%1')").arg(QLatin1String(button)))
          .toBool();
    }));
    Key(key);
  };

  press("#picture-add", Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return CountFrameMessages(WM_FRAME_IMPORTIMAGE) == 1; }));
  const QVariantList corner =
      Page(QStringLiteral("(r => [r.left, r.bottom])(document.querySelector('#picture-add').getBoundingClientRect())"))
          .toList();
  ASSERT_EQ(corner.size(), 2);
  const QPoint expected = view->mapToGlobal(QPoint(qRound(corner[0].toDouble()), qRound(corner[1].toDouble())));
  EXPECT_LE((plat::PopupPoint() - expected).manhattanLength(), 2) << "the menu opens at the button";
  // A later call made with the mouse, or none from the keyboard, clears it.
  Page(QStringLiteral("window.external.ImportImage(0)"));
  EXPECT_EQ(plat::PopupPoint(), QCursor::pos());

  press("[id^=picture-remove-]", Qt::Key_Return);
  ASSERT_TRUE(WaitUntil([&] { return boxes.size() == 1; }));
  EXPECT_EQ(boxes[0].caption, u"Kestrune");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(CountFrameMessages(WM_FRAME_REMOVEIMAGE), 0) << "No keeps the picture";
  answer = IDYES;
  press("[id^=picture-remove-]", Qt::Key_Space);
  ASSERT_TRUE(WaitUntil([&] { return CountFrameMessages(WM_FRAME_REMOVEIMAGE) == 1; }));
  QuorSetMessageBoxHook(nullptr, nullptr);
  answer = IDNO;
}

TEST_F(ItemPageTest, CheckDigitsOfProductCodes) {
  Show({dstest::Items()[0].id}, 0);
  struct Case {
    const char* kind;
    const char* code;
    const char* warning;
  };
  const Case cases[] = {
      {"isbn", "", ""},
      {"isbn", "0-306-40615-2", ""},
      {"isbn", "0306406153", "The check digit does not match (it would be 2)."},
      {"isbn", "0-8044-2957-X", ""},
      {"isbn", "080442957x", ""},
      {"isbn", "978-0-306-40615-7", ""},
      {"isbn", "9780306406150", "The check digit does not match (it would be 7)."},
      {"isbn", "12345", "An ISBN has 10 or 13 digits."},
      {"ean", "4006381333931", ""},
      {"ean", "4006381333932", "The check digit does not match (it would be 1)."},
      {"ean", "400638133393", "An EAN has 13 digits."},
      {"upc", "036000291452", ""},
      {"upc", "036000291453", "The check digit does not match (it would be 2)."},
      {"upc", "03600029145X", "A UPC has 12 digits."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Page(QStringLiteral("KestruneItemPage.checkCode('%1','%2')").arg(c.kind, c.code)).toString(),
              QString::fromLatin1(c.warning))
        << c.kind << " " << c.code;
  }
}

}  // namespace
}  // namespace htmltest
