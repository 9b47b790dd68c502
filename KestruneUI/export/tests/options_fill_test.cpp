// Filling the export options record: every byte of each writer's record, the
// target refusal and the titles drawn from connection texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "export/ExportOptionsFill.h"
#include "KestruneFields.h"
#include "wizard_support.h"

using namespace kestruneui::exportui;
using kestruneui::exportui::testing::kRecordPageFieldIds;
using kestruneui::exportui::testing::SetText;

namespace {

std::unique_ptr<EXPORTOPTIONS> ZeroRecord() {
  auto record = std::make_unique<EXPORTOPTIONS>();
  std::memset(record.get(), 0, sizeof(EXPORTOPTIONS));
  return record;
}

// A record filled with 0xAB, so a member the writer forgets to zero shows.
std::unique_ptr<EXPORTOPTIONS> DirtyRecord() {
  auto record = std::make_unique<EXPORTOPTIONS>();
  std::memset(record.get(), 0xAB, sizeof(EXPORTOPTIONS));
  return record;
}

// The offset of the first differing byte, -1 when all 142,356 are equal.
long FirstDifference(const EXPORTOPTIONS& a, const EXPORTOPTIONS& b) {
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  for (size_t i = 0; i < sizeof(EXPORTOPTIONS); ++i)
    if (pa[i] != pb[i]) return static_cast<long>(i);
  return -1;
}

WizardChoices HtmlChoices() {
  WizardChoices c;
  c.formatPosition = 2;
  c.splitPosition = 0;
  c.sortEntry = 7;
  c.sortDirection = 1;
  c.htmlStyle = 3;
  c.htmlIndex = true;
  c.csvSeparator = QStringLiteral("\t");
  c.fieldsPageMade = true;
  c.fields = {KFIELD_GENRE, KFIELD_TITLE};
  c.extraFlag = 0;
  c.path = QStringLiteral("/tmp/out");
  c.title = QStringLiteral("books");
  return c;
}

}  // namespace

TEST(ExportOptionsFill, EveryByteOfEachWritersRecord) {
  struct Case {
    const char* name;
    std::function<bool(EXPORTOPTIONS&)> fill;
    std::function<void(EXPORTOPTIONS&)> expect;
  };
  const Case cases[] = {
      {"wizard, CSV with one-character separator, fields page made",
       [](EXPORTOPTIONS& o) {
         WizardChoices c;
         c.formatPosition = 1;
         c.splitPosition = 1;
         c.sortEntry = 4;
         c.sortDirection = 1;
         c.csvSeparator = QStringLiteral(";");
         c.fieldsPageMade = true;
         c.fields = {KFIELD_TITLE, KFIELD_NOTES};
         c.shelfLabels = 1;
         c.path = QStringLiteral("/tmp/a.csv");
         c.title = QStringLiteral("/home/u/Library.kdb");
         return FillWizardOptions(c, o);
       },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_CSV;
         o.Scope = EXPORTSCOPE_PERITEM;
         o.ShelfLabels = 1;
         o.ExtraFlag = 1;
         o.CsvSeparator[0] = u';';
         o.SortColumn = 4;
         o.SortDirection = 1;
         o.FieldCount = 2;
         o.FieldIds[0] = KFIELD_TITLE;
         o.FieldIds[1] = KFIELD_NOTES;
         SetText(o.TargetPath, QStringLiteral("/tmp/a.csv"));
         SetText(o.HtmlTitle, QStringLiteral("/home/u/Library.kdb"));
       }},
      {"wizard, CSV separator of two characters, fields page never made",
       [](EXPORTOPTIONS& o) {
         WizardChoices c;
         c.formatPosition = 1;
         c.csvSeparator = QStringLiteral(";;");
         c.fields = {KFIELD_TITLE};
         c.path = QStringLiteral("/tmp/b.csv");
         return FillWizardOptions(c, o);
       },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_CSV;
         o.Scope = EXPORTSCOPE_SINGLEFILE;
         o.ExtraFlag = 1;
         SetText(o.TargetPath, QStringLiteral("/tmp/b.csv"));
       }},
      {"wizard, PNG with the shelf page made",
       [](EXPORTOPTIONS& o) {
         WizardChoices c;
         c.formatPosition = 4;
         c.shelfPageMade = true;
         c.shelfColumns = 35;
         c.shelfZoom = 300;
         c.shelfLabels = 1;
         c.shelfWhite = 1;
         c.path = QStringLiteral("/tmp/s.png");
         return FillWizardOptions(c, o);
       },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_PNG;
         o.Scope = EXPORTSCOPE_SINGLEFILE;
         o.ShelfColumns = 35;
         o.ShelfZoom = 300;
         o.ShelfLabels = 1;
         o.ShelfOptionB = 1;
         o.ExtraFlag = 1;
         SetText(o.TargetPath, QStringLiteral("/tmp/s.png"));
       }},
      {"wizard, HTML block style",
       [](EXPORTOPTIONS& o) {
         WizardChoices c = HtmlChoices();
         c.htmlStyle = 5;
         return FillWizardOptions(c, o);
       },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_HTML;
         o.Scope = EXPORTSCOPE_SINGLEFILE;
         o.HtmlGrid = 1;
         o.CsvSeparator[0] = u'\t';
         o.SortColumn = 7;
         o.SortDirection = 1;
         o.FieldCount = 2;
         o.FieldIds[0] = KFIELD_GENRE;
         o.FieldIds[1] = KFIELD_TITLE;
         SetText(o.TargetPath, QStringLiteral("/tmp/out"));
         SetText(o.HtmlTitle, QStringLiteral("books"));
       }},
      {"index page of an HTML folder export",
       [](EXPORTOPTIONS& o) { return FillIndexPageOptions(HtmlChoices(), o); },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_HTML;
         o.Scope = EXPORTSCOPE_SINGLEFILE;
         o.HtmlColorStyle = 3;
         o.HtmlOption = 1;
         o.SortColumn = 7;
         o.SortDirection = 1;
         o.FieldCount = 2;
         o.FieldIds[0] = KFIELD_GENRE;
         o.FieldIds[1] = KFIELD_TITLE;
         SetText(o.TargetPath, QStringLiteral("/tmp/out/index.html"));
         SetText(o.HtmlTitle, QStringLiteral("books"));
       }},
      {"record pages of an HTML folder export",
       [](EXPORTOPTIONS& o) { return FillRecordPagesOptions(HtmlChoices(), o); },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_HTML;
         o.Scope = EXPORTSCOPE_PERITEM;
         o.HtmlGrid = 1;
         o.SortColumn = 7;
         o.SortDirection = 1;
         o.FieldCount = 43;
         std::memcpy(o.FieldIds, kRecordPageFieldIds.data(), sizeof kRecordPageFieldIds);
         SetText(o.TargetPath, QStringLiteral("/tmp/out"));
         SetText(o.HtmlTitle, QStringLiteral("books"));
       }},
      {"print dialog",
       [](EXPORTOPTIONS& o) {
         PrintChoices c;
         c.htmlLayout = 1;
         c.htmlOption = 2;
         c.stylePosition = 5;
         c.sortField = 3;
         c.sortDescending = 1;
         c.fields = {KFIELD_TITLE, KFIELD_RATING, KFIELD_MEDIA};
         c.tempFolder = QStringLiteral("/tmp/k");
         c.title = QStringLiteral("Library");
         return FillPrintOptions(c, o);
       },
       [](EXPORTOPTIONS& o) {
         o.Format = EXPORTFORMAT_HTML;
         o.Scope = EXPORTSCOPE_SINGLEFILE;
         o.HtmlGrid = 1;
         o.ExtraFlag = 1;
         o.HtmlColorStyle = 5;
         o.HtmlPictureSize = 2;
         o.HtmlMargin = 1;
         o.SortColumn = 3;
         o.SortDirection = 1;
         o.FieldCount = 3;
         o.FieldIds[0] = KFIELD_TITLE;
         o.FieldIds[1] = KFIELD_RATING;
         o.FieldIds[2] = KFIELD_MEDIA;
         SetText(o.TargetPath, QStringLiteral("/tmp/k/exported-for-print.html"));
         SetText(o.HtmlTitle, QStringLiteral("Library"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto actual = DirtyRecord();
    ASSERT_TRUE(c.fill(*actual));
    auto expected = ZeroRecord();
    c.expect(*expected);
    EXPECT_EQ(FirstDifference(*actual, *expected), -1);
  }
}

TEST(ExportOptionsFill, LongTargetIsRefusedNeverCutAndLongTitleIsCut) {
  WizardChoices c;
  c.title = QString(1500, u't');
  c.path = QStringLiteral("/") + QString(1022, u'p');  // 1,023 characters fit
  auto record = DirtyRecord();
  ASSERT_TRUE(FillWizardOptions(c, *record));
  EXPECT_EQ(QString::fromUtf16(record->TargetPath), c.path);
  EXPECT_EQ(QString::fromUtf16(record->HtmlTitle), QString(1023, u't'));

  c.path += u'p';
  EXPECT_FALSE(FitsTargetPath(c.path));
  EXPECT_FALSE(FillWizardOptions(c, *record));
  EXPECT_EQ(record->TargetPath[0], u'\0');

  // The folder fits, its index page does not.
  c.path = QStringLiteral("/") + QString(1012, u'p');
  EXPECT_TRUE(FillRecordPagesOptions(c, *record));
  EXPECT_FALSE(FillIndexPageOptions(c, *record));
}

// A library file is titled by its path; a server library by the name the
// window gives it, whatever its connection text holds.
TEST(ExportOptionsFill, TitlesNeverCarryHostUserPasswordOrDatabase) {
  const QString name = QStringLiteral("Kestrune Library");
  struct Case {
    QString connection;
    QString title;
    QString print;
  };
  const Case cases[] = {
      {QStringLiteral("O|/home/u/My.Library.kdb"), QStringLiteral("/home/u/My.Library.kdb"), QStringLiteral("My.Library")},
      {QStringLiteral("N|/srv/lib"), QStringLiteral("/srv/lib"), QStringLiteral("lib")},
      {QStringLiteral("host=db.example port=5432 user=clerk password=hunter2 dbname=books"), name, name},
      {QStringLiteral("host='db.example' user='clerk' password='hunter 2' dbname='lending books' "), name, name},
      {QStringLiteral(R"(password='hun\'ter\\2' host='/run/postgresql' user='clerk' dbname='my\'lib')"), name, name},
      {QStringLiteral("postgresql://clerk:hunter2@db.example/books"), name, name},
      {QStringLiteral("host=db.example\tclerk\thunter2"), name, name},
      {QString(), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connection.toStdString());
    const QString title = LibraryTitle(c.connection, name);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(PrintTitle(title), c.print);
    for (const char* secret : {"hunter", "clerk", "db.example", "postgresql", "books"})
      EXPECT_FALSE(title.contains(QLatin1String(secret))) << secret;
  }
}
