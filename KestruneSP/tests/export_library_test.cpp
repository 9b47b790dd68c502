// End-to-end exports from a real SQLite library through the component:
// order, sort names, the total row, the callbacks, per-item files, failures
// and the shelf picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QStringList>

#include "IKestruneDataLayer.h"
#include "IKestruneDataLayerInfo.h"
#include "IKestruneDataWorker.h"
#include "IKestruneExport.h"
#include "IKestruneInfo.h"
#include "IKestruneSQL.h"
#include "IStringCollation.h"
#include "IKestruneTheme.h"
#include "QuorPublished.h"
#include "export_fixture.h"
#include "platform/variant.h"

namespace {

using sptest::RootPtr;

// Insert files the items under this id and Run exports by it, so the two have to agree.
constexpr std::int32_t kCategory = 50;

// One callback as a flat copy, so that tests can compare the sequence after the export. For a done
// call only the id and size carry information.
struct Call {
  std::int32_t id;
  std::int32_t current;
  std::int32_t total;
  std::string text;
  std::int32_t size;
};

// Serves both callbacks and tells them apart by the pointer: null means done, anything else is a
// progress record. The meaning of size changes with it: the record's size in bytes for progress,
// the number of failed files for done.
HRESULT Record(void* context, std::intptr_t pointer, std::int32_t size) {
  auto* calls = static_cast<std::vector<Call>*>(context);
  if (!pointer) {
    calls->push_back({EXPORTCB_DONE, 0, 0, {}, size});
    return S_OK;
  }
  const auto* progress = reinterpret_cast<const EXPORTPROGRESS*>(pointer);
  calls->push_back({EXPORTCB_PROGRESS, progress->Current, progress->Total, plat::Utf16ToUtf8(progress->Text), size});
  return S_OK;
}

// EXPECT is used because ASSERT can't be used in a function that returns a value; callers that
// depend on the object check the pointer themselves.
template <class T>
RootPtr<T> Create(const char16_t* module, const char16_t* name) {
  T* object = nullptr;
  EXPECT_EQ(QuorCreate(module, name, &object), S_OK);
  return RootPtr<T>(object);
}

// Null or 0 leaves the field unset, which is not the same as an empty text: the price u"" is
// stored, a null price isn't.
struct Item {
  const char16_t* title;
  const char16_t* price;  // null: none
  double dateAdded;       // 0: none
  std::int32_t rating;
  const char16_t* authors;
};

// Each test gets its own library file with four items in one category, plus a recorder for both
// callbacks. Tests change m_options through the helpers, call Run and then read the files and
// m_calls.
class ExportLibrary : public ::testing::Test {
protected:
  void SetUp() override {
    int result = -1;
    const std::u16string connection = u"N|" + sptest::U16(m_dir.filePath("library.kdb"));
    ASSERT_EQ(m_layer->Open(connection.c_str(), &result), S_OK);
    ASSERT_EQ(result, OPEN_OK);
    // The services are published before the exporter is created and withdrawn again in TearDown.
    quor::Publish<IKestruneDataLayer>(m_layer.get());
    quor::Publish<IKestruneSQL>(m_sql.get());
    quor::Publish<IKestruneTheme>(m_theme.get());
    ASSERT_EQ(m_theme->LoadThemes(), S_OK);
    ASSERT_EQ(m_theme->SelectTheme(KESTRUNE_DEFAULT_THEME, 0), S_OK);
    IKestruneInfo* info = nullptr;
    ASSERT_EQ(QuorFind(u"IKestruneInfo", &info), S_OK);
    // The option is reached through a pointer into the info service, so writing to it changes what
    // the exporter reads. It is reset here and in TearDown so that one test's collation doesn't
    // reach the next.
    info->GetIntPtr(InfoIntOption::CollationOption, &m_collation);
    *m_collation = 0;
    QuorRegisterCallback(u"IKestruneExport", EXPORTCB_PROGRESS, &m_calls, &Record);
    QuorRegisterCallback(u"IKestruneExport", EXPORTCB_DONE, &m_calls, &Record);
    m_exporter = Create<IKestruneExport>(u"KestruneSP", u"IKestruneExport");
    ASSERT_TRUE(m_exporter);
    // Chosen to make sort orders differ: a leading article, mixed case, the numbers 9 and 10, one
    // missing date, one missing rating, and a price that is empty in one item and absent in
    // another.
    Insert({{u"The Zebra", u"10.00", 45002, 35, u"John Smith\r\nAnna Berg"},
            {u"apple 10", u"5.50", 0, 0, nullptr},
            {u"Apple 9", u"", 45001, 50, nullptr},
            {u"Mango", nullptr, 45003, 5, nullptr}});
    std::memset(m_options.get(), 0, sizeof(EXPORTOPTIONS));
    m_options->Format = EXPORTFORMAT_CSV;
    m_options->Scope = EXPORTSCOPE_SINGLEFILE;
    m_options->CsvSeparator[0] = u',';
    SetTarget("out.csv");
    SetFields({KFIELD_TITLE});
  }
  void TearDown() override {
    // The exporter goes first, while the services are still published and the library is open.
    m_exporter.reset();
    QuorRemoveCallback(u"IKestruneExport", EXPORTCB_PROGRESS);
    QuorRemoveCallback(u"IKestruneExport", EXPORTCB_DONE);
    // The published references are withdrawn before the fixture's members release the objects
    // behind them.
    for (const char16_t* name : {u"IKestruneDataLayer", u"IKestruneSQL", u"IKestruneTheme"}) QuorRemoveReference(name);
    *m_collation = 0;
    m_layer->Close();
  }

  // A second call inserts the category again, and that has to succeed as well. A failed ASSERT
  // leaves only this helper, not the calling test.
  void Insert(const std::vector<Item>& items) {
    IKestruneDataWorker* worker = nullptr;
    ASSERT_EQ(m_layer->AcquireDataWorker(&worker), S_OK);
    auto category = Create<IKestruneRecord>(u"KestruneDL", u"IKestruneRecord");
    category->SetType(RECORD_TYPE_CATEGORY);
    category->SetInt(KFIELD_CAT_ID, kCategory);
    category->SetInt(KFIELD_CAT_PARENTID, 0);
    category->SetString(KFIELD_CAT_NAME, u"Shelf A");
    // InsertRecords takes an array of record pointers; the address of this one variable serves as
    // an array of length 1.
    IKestruneRecord* raw = category.get();
    ASSERT_EQ(worker->InsertRecords(&raw, 1), S_OK);
    for (const Item& item : items) {
      auto record = sptest::NewItem();
      record->SetString(KFIELD_TITLE, item.title);
      record->SetInt(KFIELD_SUBID, kCategory);
      if (item.price) record->SetString(KFIELD_LISTPRICE, item.price);
      if (item.dateAdded) record->SetDouble(KFIELD_DATEADDED, item.dateAdded);
      if (item.rating) record->SetInt(KFIELD_RATING, item.rating);
      if (item.authors) record->SetString(KFIELD_AUTHORS, item.authors);
      raw = record.get();
      ASSERT_EQ(worker->InsertRecords(&raw, 1), S_OK);
    }
    m_layer->ReleaseDataWorker(&worker);
  }

  // The buffer is cleared first because the copy adds no terminator: going from "missing/out.csv"
  // to "missing" would otherwise leave the old tail in place.
  void SetTarget(const QString& name) {
    const std::u16string path = sptest::U16(m_dir.filePath(name));
    std::fill(std::begin(m_options->TargetPath), std::end(m_options->TargetPath), u'\0');
    std::copy(path.begin(), path.end(), m_options->TargetPath);
  }
  // Entries beyond the new count keep their old values; FieldCount is what ends the list.
  void SetFields(std::initializer_list<FieldId> fields) {
    m_options->FieldCount = static_cast<std::int32_t>(fields.size());
    std::copy(fields.begin(), fields.end(), m_options->FieldIds);
  }
  // SortColumn holds the field's position in the catalogue, not its id, so it has to be looked up.
  void SortBy(FieldId field, bool descending) {
    int index = -1;
    ASSERT_EQ(m_catalogue->GetIndexOfFieldId(field, &index), S_OK);
    m_options->SortColumn = index;
    m_options->SortDirection = descending ? 1 : 0;
  }
  // Options are handed over anew each time, so changes to m_options take effect with the next Run.
  // The calls are cleared first and hold the last export only.
  void Run() {
    m_calls.clear();
    ASSERT_EQ(m_exporter->SetOptions(m_options.get()), S_OK);
    const std::int64_t categories[] = {kCategory};
    ASSERT_EQ(m_exporter->Export(EXPORTSOURCE_CATEGORIES, categories, 1), S_OK);
  }
  std::string Output(const char* name = "out.csv") const {
    return sptest::ReadBytes(m_dir.filePath(name).toStdString());
  }
  // The CSV lines, the header first, without the byte-order mark.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    // Utf16Bytes keeps the byte-order mark, and decoding UTF-8 into a QString drops it. A line
    // break inside a cell would split the row here too.
    for (const QString& line : QString::fromStdString(sptest::Utf16Bytes(Output())).split("\r\n", Qt::SkipEmptyParts))
      lines.push_back(line.toStdString());
    return lines;
  }
  // The CSV lines below the header.
  std::vector<std::string> Rows() const {
    std::vector<std::string> lines = Lines();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
  }

  // Declared first and therefore destroyed last, so the folder is removed only after the objects
  // using the library file are gone.
  QTemporaryDir m_dir;
  RootPtr<IKestruneDataLayer> m_layer = Create<IKestruneDataLayer>(u"KestruneDL", u"IKestruneDataLayer");
  RootPtr<IKestruneSQL> m_sql = Create<IKestruneSQL>(u"KestruneDL", u"IKestruneSQL");
  RootPtr<IKestruneDataLayerInfo> m_catalogue = Create<IKestruneDataLayerInfo>(u"KestruneDL", u"IKestruneDataLayerInfo");
  RootPtr<IKestruneTheme> m_theme = Create<IKestruneTheme>(u"KestruneSP", u"IKestruneTheme");
  RootPtr<IKestruneExport> m_exporter;
  std::unique_ptr<EXPORTOPTIONS> m_options = std::make_unique<EXPORTOPTIONS>();
  int* m_collation = nullptr;
  std::vector<Call> m_calls;
};

TEST_F(ExportLibrary, SortsByTitleLogicallyAndDescending) {
  SortBy(KFIELD_TITLE, false);
  Run();
  // 9 sorts before 10 and case is ignored. A plain comparison of characters would put "apple 10"
  // last, after "The Zebra".
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\"Apple 9\"", "\"apple 10\"", "\"Mango\"", "\"The Zebra\""}));
  SortBy(KFIELD_TITLE, true);
  Run();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\"The Zebra\"", "\"Mango\"", "\"apple 10\"", "\"Apple 9\""}));
}

TEST_F(ExportLibrary, ArticleCollationSortsAndExportsSortNames) {
  *m_collation = COLLATE_ARTICLE | COLLATE_PERSONNAME;
  SortBy(KFIELD_TITLE, false);
  // Authors are asked for first, yet the title comes first in the file: the request selects the
  // columns but doesn't order them.
  SetFields({KFIELD_AUTHORS, KFIELD_TITLE});
  Run();
  // Sort names replace the texts in the output as well as in the sorting: the article moves behind
  // the title, and each author is turned round on its own before the two are joined with a slash.
  // Items without authors end right after the comma.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Title,Authors", "\"Apple 9\",", "\"apple 10\",", "\"Mango\",",
                                                "\"Zebra, The\",\"Smith, John / Berg, Anna\""}));
}

TEST_F(ExportLibrary, SortsDatesAndNumbersWithMissingValuesLast) {
  SortBy(KFIELD_DATEADDED, false);
  Run();
  // The dates run 45001, 45002, 45003, and the item without a date follows them.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\"Apple 9\"", "\"The Zebra\"", "\"Mango\"", "\"apple 10\""}));
  SortBy(KFIELD_RATING, true);
  Run();
  // Descending reverses the whole order, missing values included: the item without a rating comes
  // first, then 50, 35 and 5.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\"apple 10\"", "\"Apple 9\"", "\"The Zebra\"", "\"Mango\""}));
}

TEST_F(ExportLibrary, TotalRowAndTheCallbackSequence) {
  SortBy(KFIELD_TITLE, false);
  SetFields({KFIELD_LISTPRICE, KFIELD_TITLE});
  Run();
  // The last row is the total, 5.50 + 10.00 = 15.50, with an empty title; the empty and the absent
  // price add nothing. They are written differently, though: the stored empty price leaves nothing
  // after the comma, the absent one gives a quoted empty cell.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"\"Apple 9\",", "\"apple 10\",\"5.50\"", "\"Mango\",\"\"",
                                             "\"The Zebra\",\"10.00\"", "\"\",\"$15.50\""}));
  std::vector<std::string> seen;
  for (const Call& call : m_calls) {
    if (call.id == EXPORTCB_PROGRESS) {
      // The size passed along with a progress record is fixed and doesn't depend on the length of
      // its text.
      EXPECT_EQ(call.size, 1032);
    }
    seen.push_back((call.id == EXPORTCB_DONE ? "done " : "") + std::to_string(call.current) + "/" +
                   std::to_string(call.total) + " " + call.text);
  }
  // Each row sends two calls: one with text before it is written and one with empty text after the
  // count has gone up. The total row counts as a fifth item while the total stays 4, so the
  // sequence ends at 5/4. The zeros of the done entry come from Record, not from the exporter.
  EXPECT_EQ(seen, (std::vector<std::string>{"0/4 Writing item 1: Apple 9", "1/4 ", "1/4 Writing item 2: apple 10",
                                            "2/4 ", "2/4 Writing item 3: Mango", "3/4 ", "3/4 Writing item 4: The Zebra",
                                            "4/4 ", "4/4 Writing item 5: ", "5/4 ", "done 0/0 "}));
}

TEST_F(ExportLibrary, GridHtmlHasNoTotalRow) {
  m_options->Format = EXPORTFORMAT_HTML;
  m_options->HtmlGrid = 1;
  SetTarget("page.html");
  SetFields({KFIELD_TITLE, KFIELD_LISTPRICE});
  Run();
  const std::string page = Output("page.html");
  // A single price proves that the column was exported, so the missing sum below can't be due to a
  // missing field.
  EXPECT_NE(page.find("<div class=\"field-value\">10.00</div>"), std::string::npos);
  EXPECT_EQ(page.find("15.50"), std::string::npos);
  // The style sheet and the images are written into subfolders next to the page, and the grid has
  // a sheet of its own.
  const std::string sheet = sptest::ReadBytes(m_dir.filePath("css/mainstyle-grid.css").toStdString());
  EXPECT_NE(sheet.find("color: #003366;"), std::string::npos);
  EXPECT_EQ(sheet.find("<!--"), std::string::npos);
  EXPECT_EQ(QImage(m_dir.filePath("images/rating-halfstar.gif")).size(), QSize(16, 16));
  EXPECT_EQ(QImage(m_dir.filePath("images/th-bkgnd-3.gif")).size(), QSize(1, 20));
}

TEST_F(ExportLibrary, NothingToExportSendsOnlyDone) {
  m_calls.clear();
  ASSERT_EQ(m_exporter->SetOptions(m_options.get()), S_OK);
  EXPECT_EQ(m_exporter->Export(EXPORTSOURCE_SELECTION, nullptr, 0), S_OK);  // no item list: nothing selected
  // No item was filed under this category, so the query runs into an empty result. As with the
  // empty selection, that is a success with a done call and without a file.
  const std::int64_t empty[] = {999};
  EXPECT_EQ(m_exporter->Export(EXPORTSOURCE_CATEGORIES, empty, 1), S_OK);
  ASSERT_EQ(m_calls.size(), 2u);
  EXPECT_EQ(m_calls[0].id, EXPORTCB_DONE);
  EXPECT_EQ(m_calls[1].id, EXPORTCB_DONE);
  EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("out.csv")));
  EXPECT_EQ(m_exporter->SetOptions(nullptr), E_FAIL);
  EXPECT_EQ(m_exporter->Reserved(), E_NOTIMPL);
}

TEST_F(ExportLibrary, FailedFilesAreCountedInDone) {
  // This folder is not created, so opening the output fails. Export still returns S_OK, which Run
  // asserts; the failure shows only in the number sent with done.
  SetTarget("missing/out.csv");
  Run();
  ASSERT_FALSE(m_calls.empty());
  EXPECT_EQ(m_calls.back().id, EXPORTCB_DONE);
  EXPECT_EQ(m_calls.back().size, 1);
  m_options->Scope = EXPORTSCOPE_PERITEM;
  m_options->Format = EXPORTFORMAT_TXT;
  SetTarget("missing");
  Run();
  // Each of the four items has its own file and fails on its own, but done is sent once, at the
  // end, with the sum.
  EXPECT_EQ(m_calls.back().size, 4);
  EXPECT_EQ(std::count_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return c.id == EXPORTCB_DONE; }), 1);
  m_options->Scope = EXPORTSCOPE_SINGLEFILE;
  // A shelf picture is a single file, so its failure counts as one.
  m_options->Format = EXPORTFORMAT_PNG;
  m_options->ShelfZoom = 100;
  SetTarget("missing/shelf.png");
  Run();
  EXPECT_EQ(m_calls.back().size, 1);
}

TEST_F(ExportLibrary, PerItemFilesAreNamedAfterTheirTitles) {
  // Adds a second "Mango", so that two items want the same file name, and a title with a colon.
  Insert({{u"Mango", nullptr, 0, 0, nullptr}, {u"Die Hard: 2", nullptr, 0, 0, nullptr}});
  m_options->Scope = EXPORTSCOPE_PERITEM;
  m_options->Format = EXPORTFORMAT_HTML;
  SetTarget("site");
  // The target folder has to exist beforehand; the css folder below it is made by the export.
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("site"));
  Run();
  const QStringList pages = QDir(m_dir.filePath("site")).entryList({"*.html"}, QDir::Files, QDir::Name);
  // A space becomes 20 and a colon 5F, so "Die Hard: 2" turns into Die20Hard5F202. Six items give
  // five pages because both "Mango" items end up under one name, without counting as a failure.
  // The listing is case-sensitive, which puts "apple" last.
  EXPECT_EQ(pages.join(' ').toStdString(),
            "Apple209.html Die20Hard5F202.html Mango.html The20Zebra.html apple2010.html");
  EXPECT_EQ(m_calls.back().size, 0);
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("site/css/mainstyle-list.css")));
}

TEST_F(ExportLibrary, OptionsAreReadWithinTheirBounds) {
  m_options->FieldCount = 5000;  // more than the record holds: the whole list is taken
  std::fill(std::begin(m_options->FieldIds), std::end(m_options->FieldIds), static_cast<std::int32_t>(KFIELD_NOTES));
  // The title stands only at index 1023, so finding it in the rows proves that the list was read
  // up to there in spite of the count of 5000.
  m_options->FieldIds[1023] = static_cast<std::int32_t>(KFIELD_TITLE);
  std::fill(std::begin(m_options->CsvSeparator), std::end(m_options->CsvSeparator), u';');  // no NUL at all
  SortBy(KFIELD_TITLE, false);
  Run();
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4);
  EXPECT_EQ(rows.front(), "\"Apple 9\"");
}

TEST_F(ExportLibrary, ShelfPictureHasTheLaidOutSize) {
  SAFEARRAY *texts = nullptr, *numbers = nullptr, *groups = nullptr;
  // The test owns the three arrays it gets and destroys them all, although it reads only the
  // numbers.
  ASSERT_EQ(m_theme->GetTemplateInfo(0, 0, &texts, &numbers, &groups), S_OK);
  std::int32_t base[9] = {};
  // Only elements 4 to 7 enter the size: 4 and 6 add up to the width of a cell, 5 and 7 to its
  // height.
  for (LONG i = 4; i < 8; ++i) SafeArrayGetElement(numbers, &i, &base[i]);
  for (SAFEARRAY* array : {texts, numbers, groups}) SafeArrayDestroy(array);
  m_options->Format = EXPORTFORMAT_PNG;
  m_options->ShelfColumns = 3;
  m_options->ShelfLabels = 1;
  m_options->ShelfZoom = 100;
  SetTarget("shelf.png");
  Run();
  QImage picture(m_dir.filePath("shelf.png"));
  ASSERT_FALSE(picture.isNull());
  // Sizes are halved one by one and then added, which matters for odd values: 101 and 51 give 50 +
  // 25 = 75, not 76.
  EXPECT_EQ(picture.width(), (base[4] / 2 + base[6] / 2) * 3);
  // Four items in three columns need two rows, the second one only partly filled.
  EXPECT_EQ(picture.height(), 2 * (base[5] / 2 + base[7] / 2));
  EXPECT_EQ(m_calls.back().size, 0);

  m_options->ShelfOptionB = 1;  // white background
  m_options->ShelfColumns = 0;  // one per row
  Run();
  picture.load(m_dir.filePath("shelf.png"));
  // With one item per row the four items make four rows.
  EXPECT_EQ(picture.height(), 4 * (base[5] / 2 + base[7] / 2));
  // The bottom right corner of the picture shows the background.
  EXPECT_EQ(picture.pixelColor(picture.width() - 1, picture.height() - 1), QColor(Qt::white));
}

}  // namespace
