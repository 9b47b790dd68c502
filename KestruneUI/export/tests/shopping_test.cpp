// The shopping wizard against the throwaway PostgreSQL server under two
// locales: which selected items it lists and what they cost together, the
// cart request it sends, and what it opens of the store's answer, served by
// a local HTTP server.
#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include "IKestruneDataLayer.h"
#include "IKestruneDataWorker.h"
#include "IKestruneInfo.h"
#include "IKestruneRecordHelper.h"
#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "KestruneRecordType.h"
#include "QuorPublished.h"
#include "panes/LendingStore.h"
#include "Money.h"
#include "panes/PaneDialog.h"
#include "export/ShoppingWizard.h"
#include "import_support.h"
#include "moniker_http_server.h"
#include "platform/bstr.h"
#include "platform/diag.h"
#include "platform/testing/postgres.h"
#include "platform/text.h"
#include "testdata/shell/selection_item_list.h"

namespace kestruneui::exportui {
namespace {

using moniker_test::HttpAnswer;

// Records what the program hands to the desktop to open, by scheme.
class OpenedUrls : public QObject {
  Q_OBJECT
public:
  OpenedUrls() {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
  }
  ~OpenedUrls() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  std::vector<QUrl> urls;
public slots:
  void Open(const QUrl& url) { urls.push_back(url); }

private:
  // Holds file and javascript as well, so that an address which should have been refused is
  // recorded here and never reaches the real desktop. Constructor and destructor share the list,
  // so what is registered is also withdrawn.
  static constexpr const char* kSchemes[] = {"http", "https", "file", "javascript"};
};

// The context is the fixture's list of messages. Returning IDOK answers the box at once, so no
// test waits for a user.
int CaptureBox(void* context, HWND, const char16_t* text, const char16_t*, UINT) {
  static_cast<std::vector<std::u16string>*>(context)->emplace_back(text);
  return IDOK;
}

// Runs one statement on a connection of its own. Errors are not reported here: a database that
// could not be created shows up when the data layer opens it.
void Exec(const std::string& database, const std::string& sql) {
  PGconn* connection = PQconnectdb(("dbname=" + database).c_str());
  PQclear(PQexec(connection, sql.c_str()));
  PQfinish(connection);
}

QByteArray PngPicture() {
  QImage picture(40, 60, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// The address goes into the XML as it is, so callers write an ampersand as &amp; and can add white
// space around it on purpose.
QByteArray CartResponse(const QByteArray& purchaseUrl) {
  return "<?xml version=\"1.0\"?>\n<CartCreateResponse xmlns=\"http://webservices.store.test/2011-08-01\">"
         "<Cart><CartId>1</CartId><PurchaseURL>" + purchaseUrl + "</PurchaseURL></Cart></CartCreateResponse>";
}

// The strings are borrowed, so they must live until SelectItems has returned. A null offer id
// leaves the field unset, while an empty one stores an empty string.
struct Item {
  const char16_t* title;
  const char16_t* price;    // null: no price
  const char16_t* offerId;  // null: no offer id
  int site;
  bool picture;
};

// Runs each test once per locale, each time with a new database. SetUp publishes the data objects
// and the item list by name for the wizard to find. SelectItems then fills the database and the
// selection, MakeWizard opens the wizard on them, and the local server plays the store.
class ShoppingTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    KESTRUNE_SKIP_WITHOUT_POSTGRES();
    // Read before the default changes, so TearDown can put the old one back.
    m_oldLocale = QLocale();
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    // Set before the options object is created, so that paths it derives from the home directory
    // lie in the temporary one.
    qputenv("HOME", m_root.path().toUtf8());
    ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
    QuorSetMessageBoxHook(&CaptureBox, &m_boxes);

    ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &m_info), S_OK);
    quor::Publish<IKestruneInfo>(m_info);
    ASSERT_FALSE(panes::ReadTextOption(m_info, InfoBufferOption::TempFolder).empty());

    static int counter = 0;
    // The process id keeps parallel runs apart and the counter the tests within one run: process
    // 4711 uses kbuy_4711_0, then kbuy_4711_1.
    m_database = "kbuy_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    Exec("postgres", "CREATE DATABASE " + m_database + ";");
    m_layer = quor::CreateObject<IKestruneDataLayer>(u"KestruneDLPG", u"IKestruneDataLayer");
    m_builder = quor::CreateObject<IKestruneSQL>(u"KestruneDLPG", u"IKestruneSQL");
    ASSERT_TRUE(m_layer && m_builder);
    const std::u16string connection = u"dbname=" + plat::Utf8ToUtf16(m_database) + u"\tadmin\tadmin";
    int result = -1;
    // On the empty database the first call reports OPEN_CREATED. The same call again gives
    // OPEN_OK, and the worker is acquired after that.
    ASSERT_EQ(m_layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_CREATED);
    ASSERT_EQ(m_layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_OK);
    ASSERT_EQ(m_layer->AcquireDataWorker(&m_worker), S_OK);

    m_theme = quor::CreateObject<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
    ASSERT_TRUE(m_theme);
    ASSERT_EQ(m_theme->LoadThemes(), S_OK);
    ASSERT_EQ(m_theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0), S_OK);

    quor::Publish<IKestruneDataLayer>(m_layer.get());
    quor::Publish<IKestruneSQL>(m_builder.get());
    quor::Publish<IKestruneTheme>(m_theme.get());
    // Publishes the address of a member, so the name has to be withdrawn before the fixture is
    // destroyed.
    quor::Publish<IKestruneItemListController>(&m_list);
  }

  // Also runs when a fatal check ended SetUp early, which is why the worker, layer, database name
  // and options are tested before they are used.
  void TearDown() override {
    // The wizard goes first, while the objects it works with are still published and open.
    m_wizard.reset();
    for (const char16_t* name : {u"IKestruneInfo", u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTheme",
                                 u"IKestruneItemListController"})
      QuorRemoveReference(name);
    if (m_worker) m_layer->ReleaseDataWorker(&m_worker);
    if (m_layer) m_layer->Close();
    m_layer = {};
    m_builder = {};
    m_theme = {};
    // PostgreSQL refuses to drop a database that is in use. The layer is closed by now, and FORCE
    // ends connections that may remain.
    if (!m_database.empty()) Exec("postgres", "DROP DATABASE " + m_database + " WITH (FORCE);");
    if (m_info) m_info->Release();
    // The hook holds a pointer to m_boxes, which disappears with the fixture.
    QuorSetMessageBoxHook(nullptr, nullptr);
    QLocale::setDefault(m_oldLocale);
  }

  // Inserts the items and selects them, in this order.
  void SelectItems(const std::vector<Item>& items) {
    auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
    const QByteArray picture = PngPicture();
    for (const Item& item : items) {
      auto record = panes::NewRecord(RECORD_TYPE_ITEM);
      record->SetString(KFIELD_TITLE, item.title);
      record->SetInt(KFIELD_SUBID, 1);
      if (item.price) record->SetString(KFIELD_AMAZONPRICE, item.price);
      if (item.offerId) record->SetString(KFIELD_AMAZONOFFERLSTID, item.offerId);
      record->SetInt(KFIELD_AMAZONSITE, item.site);
      if (item.picture) helper->SetAttachmentByType(record.get(), 1, picture.data(), static_cast<int>(picture.size()));
      IKestruneRecord* records[] = {record.get()};
      ASSERT_EQ(m_worker->InsertRecords(records, 1), S_OK);
      std::int64_t id = -1;
      // The insert has put the new id into the record. It is appended to the selection, so a test
      // that wants a fresh selection clears the list first.
      record->GetInt64(KFIELD_ID, &id);
      m_list.selection.push_back(id);
    }
  }

  // Settings whose every locale is the local server.
  WebStoreSettings ServerSettings() const {
    WebStoreSettings settings = test::FixtureSettings();
    // The authority is the host with its port, without scheme or path, which is the form the
    // locale's host takes.
    const QString host = QUrl(m_server.Url(QStringLiteral("/"))).authority();
    for (EcsLocale& locale : settings.locales) locale.host = host.toStdU16String();
    return settings;
  }

  // One wizard at a time, as the modal sheet is: the receiver is registered
  // by name, so the old wizard goes first.
  void MakeWizard(WebStoreSettings settings, quor::RootPtr<IMonikerMan> queue = {}) {
    // Without this line make_unique would build the new wizard before the assignment destroyed the
    // old one, and both would claim the same receiver name for a moment.
    m_wizard.reset();
    // The clock always gives m_now, so the signed request is the same in each run and can be
    // compared with a stored one.
    m_wizard = std::make_unique<CWizardBuy>(nullptr, std::move(settings), test::FixedClock(&m_now), std::move(queue));
    m_wizard->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_wizard.get()));
  }
  QString Status() const { return m_wizard->findChild<QLabel*>(QString::number(IDC_BUY_STATUS))->text(); }
  QStringList Listed() const {
    QStringList texts;
    auto* list = m_wizard->findChild<QListWidget*>(QString::number(IDC_BUY_ITEMS));
    for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    return texts;
  }
  QString CartFile() const { return QString::fromStdU16String(m_wizard->BuyPage()->CartFile().u16string()); }
  // Presses Next and waits until the wizard has closed itself.
  bool NextUntilClosed() {
    QTest::mouseClick(m_wizard->NextButton(), Qt::LeftButton);
    // The wizard is only hidden, not destroyed, so tests can still read its result and its cart
    // file afterwards.
    return QTest::qWaitFor([this] { return !m_wizard->isVisible(); }, 20000);
  }

  QTemporaryDir m_root;
  QLocale m_oldLocale;
  IKestruneInfo* m_info = nullptr;
  std::string m_database;
  quor::RootPtr<IKestruneDataLayer> m_layer;
  quor::RootPtr<IKestruneSQL> m_builder;
  quor::RootPtr<IKestruneTheme> m_theme;
  IKestruneDataWorker* m_worker = nullptr;
  kestrune::testing::SelectionItemList m_list;
  moniker_test::TestHttpServer m_server;
  OpenedUrls m_opened;
  std::vector<std::u16string> m_boxes;
  // The third field of SYSTEMTIME is the day of the week and the fourth the day of the month, so 4
  // is Thursday and 17 the day.
  SYSTEMTIME m_now{2026, 12, 4, 17, 1, 2, 3, 0};
  std::unique_ptr<CWizardBuy> m_wizard;
};

// The offers and the cart of the known-answer case "shopping cart of three
// listed items" (testdata/import/gen_signatures.py).
std::optional<QJsonObject> ShoppingCase() {
  // Gives nothing when the file cannot be opened or holds no case of that name; the caller turns
  // that into a failed test.
  QFile file(QStringLiteral(KESTRUNE_TESTDATA_DIR "/import/signatures.json"));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("cases")].toArray())
    if (value[QStringLiteral("name")].toString() == QStringLiteral("shopping cart of three listed items"))
      return value.toObject();
  return std::nullopt;
}

TEST_P(ShoppingTest, ListsItemsWithOffersTotalsTheirPricesAndSendsTheirCart) {
  const auto known = ShoppingCase();
  ASSERT_TRUE(known);
  const QJsonArray offers = (*known)[QStringLiteral("offers")].toArray();
  ASSERT_EQ(offers.size(), 3);
  std::u16string ids[3];
  // The item list below borrows these strings through c_str(), so they are kept in an array that
  // lives as long as the test.
  for (int i = 0; i < 3; ++i) ids[i] = offers[i].toString().toStdU16String();
  // Three listed, the last two on site 2; every other item lacks a usable
  // offer id or a price and is neither listed nor in the cart.
  SelectItems({{u"Alpha", u"12.50", ids[0].c_str(), 0, true},
               {u"No offer", u"3.00", nullptr, 0, false},
               {u"Beta", u"7.25", ids[1].c_str(), 2, false},
               {u"Parameter", u"1.00", u"x&Operation=CartClear", 2, false},
               {u"Equals", u"1.00", u"a=b", 2, false},
               {u"Fragment", u"1.00", u"a#b", 2, false},
               {u"Query", u"1.00", u"a?b", 2, false},
               {u"Blank", u"1.00", u"a b", 2, false},
               {u"Control", u"1.00", u"a\u0001b", 2, false},
               {u"Empty", u"1.00", u"", 2, false},
               {u"No price", nullptr, u"NoPrice1", 2, false},
               {u"Gamma", u"abc", ids[2].c_str(), 2, false},
               {u"Elsewhere", u"2.00", u"Line\nBreak", 4, false}});
  auto queue = quor::CreateObject<IMonikerMan>(u"QuorRTU", u"IMonikerMan");
  ASSERT_TRUE(queue);
  // The test keeps its own reference beside the wizard's, so it can look into the queue after the
  // click.
  queue->AddRef();  // the wizard's reference
  // Uses the fixture's own hosts and not the local server, because the stored answer is a complete
  // address, host included.
  MakeWizard(test::FixtureSettings(), quor::RootPtr<IMonikerMan>(queue.get()));

  EXPECT_EQ(Listed(), QStringList({QStringLiteral("Alpha (12.50)"), QStringLiteral("Beta (7.25)"),
                                   QStringLiteral("Gamma (abc)")}));
  auto* list = m_wizard->findChild<QListWidget*>(QString::number(IDC_BUY_ITEMS));
  EXPECT_EQ(list->viewMode(), QListView::IconMode);
  EXPECT_FALSE(list->item(0)->icon().isNull()) << "the theme's picture of the item";
  EXPECT_EQ(std::max(list->iconSize().width(), list->iconSize().height()),
            2 * QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize));

  // The price "abc" is listed as it stands but adds nothing: 12.50 + 7.25 + 0 = 19.75. Amounts are
  // counted in ten-thousandths, which makes 197500.
  const QString total = QString::fromStdU16String(kestrune::FormatMoney(197500));
  EXPECT_EQ(Status(), QStringLiteral("Total price: ") + total);
  const bool german = QLocale().language() == QLocale::German;
  EXPECT_TRUE(total.contains(german ? QStringLiteral("19,75") : QStringLiteral("19.75"))) << total.toStdString();
  EXPECT_TRUE(total.contains(german ? QStringLiteral("€") : QStringLiteral("$"))) << total.toStdString();
  EXPECT_TRUE(m_wizard->NextButton()->isVisible() && m_wizard->NextButton()->isEnabled());
  EXPECT_FALSE(m_wizard->BackButton()->isEnabled());

  QTest::mouseClick(m_wizard->NextButton(), Qt::LeftButton);
  plat::BstrHolder url;
  // Reads the address of the first queued task. The click has queued it already, so no wait is
  // needed.
  ASSERT_EQ(queue->GetTask(0, nullptr, url.out(), nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(QString::fromStdU16String(std::u16string(url.view())), (*known)[QStringLiteral("url")].toString());
  EXPECT_EQ(m_wizard->BuyPage()->CartLocale(), (*known)[QStringLiteral("locale")].toInt());
  EXPECT_EQ(Status(), QStringLiteral("Creating your shopping cart at the web store..."));
  // Next gives way to a Finish button that is still disabled, so a second cart cannot be sent
  // while the first is on its way.
  EXPECT_FALSE(m_wizard->NextButton()->isVisible());
  EXPECT_TRUE(m_wizard->FinishButton()->isVisible());
  EXPECT_FALSE(m_wizard->FinishButton()->isEnabled());
  EXPECT_FALSE(m_wizard->BackButton()->isEnabled());
}

TEST_P(ShoppingTest, EmptyListStillSendsACart) {
  // The ampersand makes the offer id unusable, so the one selected item is not listed.
  SelectItems({{u"Parameter", u"1.00", u"a&b", 0, false}});
  MakeWizard(ServerSettings());
  EXPECT_TRUE(Listed().isEmpty());
  EXPECT_EQ(Status(), QStringLiteral("Total price: ") + QString::fromStdU16String(kestrune::FormatMoney(0)));
  // The answer has to be in place before Next sends the request.
  m_server.AnswerOthers(moniker_test::Ok(CartResponse("http://shop.store.test/cart")));
  ASSERT_TRUE(NextUntilClosed());
  ASSERT_EQ(m_server.Requests().size(), 1);
  const QByteArray request = m_server.Requests()[0];
  EXPECT_TRUE(request.contains("Operation=CartCreate")) << request.data();
  EXPECT_FALSE(request.contains("Item.")) << request.data();
}

// Only a web address with a host leaves the program; the wizard closes
// itself whatever the answer.
TEST_P(ShoppingTest, OpensOnlyAWebPurchasePage) {
  // The first two cases show how the address is read: &amp; becomes a plain ampersand while %2B
  // stays as it is, and white space around the address is dropped. The others lack a web scheme, a
  // host, the element or any XML.
  struct Case {
    QByteArray body;
    const char* opened;  // null: nothing opens
  } cases[] = {
      {CartResponse("http://shop.store.test/cart?id=7&amp;hmac=a%2Bb"), "http://shop.store.test/cart?id=7&hmac=a%2Bb"},
      {CartResponse("  https://shop.store.test/secure\n"), "https://shop.store.test/secure"},
      {CartResponse("file:///etc/passwd"), nullptr},
      {CartResponse("javascript:alert(1)"), nullptr},
      {CartResponse("http:///no-host"), nullptr},
      {CartResponse("/usr/bin/xterm"), nullptr},
      {"<CartCreateResponse><Cart><CartId>1</CartId></Cart></CartCreateResponse>", nullptr},
      {"not xml at all", nullptr},
  };
  SelectItems({{u"Alpha", u"12.50", u"Offer1", 1, false}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    // The recorder is shared by all cases, so it is emptied before each.
    m_opened.urls.clear();
    m_server.AnswerOthers(moniker_test::Ok(c.body));
    MakeWizard(ServerSettings());
    ASSERT_TRUE(NextUntilClosed());
    EXPECT_EQ(m_wizard->result(), QDialog::Rejected);
    if (c.opened) {
      ASSERT_EQ(m_opened.urls.size(), 1u);
      EXPECT_EQ(m_opened.urls[0], QUrl(QString::fromLatin1(c.opened)));
    } else {
      // The message is built only if the check fails, and then the list has a first entry to
      // print.
      EXPECT_TRUE(m_opened.urls.empty()) << m_opened.urls[0].toString().toStdString();
    }
  }
}

// A response left by an earlier cart never passes for this one: not when
// the download fails, not when no download takes place.
TEST_P(ShoppingTest, StaleCartFileOpensNothing) {
  // In the second case the server would answer with a good page, so nothing opening shows that
  // neither the old response nor a request to another site was used.
  struct Case {
    int site;
    bool answered;
  } cases[] = {{1, false}, {7, true}};  // a failed download; a site without host: no URL
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    // SelectItems appends, so without this the second round would still hold the item of the
    // first.
    m_list.selection.clear();
    SelectItems({{u"Alpha", u"12.50", u"Offer1", c.site, false}});
    m_server.AnswerOthers(c.answered ? moniker_test::Ok(CartResponse("http://shop.store.test/fresh"))
                                     : moniker_test::Status("500 Internal Server Error"));
    MakeWizard(ServerSettings());
    // Written after the wizard exists, since the path comes from its page, and before Next, so
    // that it looks like the response of an earlier cart.
    QFile stale(CartFile());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(CartResponse("http://shop.store.test/stale"));
    stale.close();
    ASSERT_TRUE(NextUntilClosed());
    EXPECT_TRUE(m_opened.urls.empty());
    // The old response is also deleted and not merely passed over, so a later cart cannot find it.
    EXPECT_FALSE(QFile::exists(CartFile()));
  }
}

TEST_P(ShoppingTest, WithoutKeysNextRefusesSendsNothingAndStays) {
  SelectItems({{u"Alpha", u"12.50", u"Offer1", 0, false}});
  WebStoreSettings settings = ServerSettings();
  settings.secretKey.clear();
  MakeWizard(settings);
  // Kept to show that the refusal leaves the total standing and does not switch to the message
  // about creating a cart.
  const QString total = Status();
  QTest::mouseClick(m_wizard->NextButton(), Qt::LeftButton);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(QString::fromStdU16String(m_boxes[0]), panes::ResString(IDS_BUYNOKEYS));
  QTest::qWait(200);  // time for a request that must not come
  EXPECT_TRUE(m_server.Requests().isEmpty());
  EXPECT_TRUE(m_wizard->isVisible());
  EXPECT_TRUE(m_wizard->NextButton()->isVisible() && m_wizard->NextButton()->isEnabled());
  EXPECT_EQ(Status(), total);

  // The page's receiver leaves with the wizard.
  m_wizard.reset();
  // E_FAIL is the answer when no receiver has that name.
  EXPECT_EQ(QuorCallCallback(u"PageBuy", MONIKERMAN_ALLDONE, 0, 0), E_FAIL);
}

// The locale becomes the test's suffix in place of a number. Such suffixes may hold only letters,
// digits and underscores, so a name like "de-DE" would not do.
INSTANTIATE_TEST_SUITE_P(Locales, ShoppingTest, ::testing::Values("en_US", "de_DE"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kestruneui::exportui

#include "shopping_test.moc"
