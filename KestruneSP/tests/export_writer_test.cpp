// Each writer against the exact bytes it writes for a small hand-made record set.
#include <gtest/gtest.h>

#include "ExportFieldWriter.h"
#include "ExporterCsv.h"
#include "ExporterHtml.h"
#include "ExporterRtf.h"
#include "ExporterTxt.h"
#include "export_fixture.h"

namespace {

using namespace kestrunesp;
using sptest::ReadBytes;
using sptest::Utf16Bytes;

// Columns come into being as values arrive, yet the heading names all four, so earlier rows are
// filled up afterwards. In the second row Authors was already known and becomes a quoted empty
// cell, while Rating and Shelf, found later, add bare separators. The last record has no values
// and consists of three separators.
TEST(ExportWriters, CsvTable) {
  CExporterCsv csv;
  csv.BeginDocument();
  csv.BeginRecord();
  csv.WriteTitle(u"Alpha");
  // The blank line between the two names and the break at the end leave no empty parts: the cell
  // reads A / B.
  csv.WriteField(KFIELD_AUTHORS, u"A\r\n\r\nB\r\n", true);
  csv.EndRecord();
  csv.BeginRecord();
  csv.WriteTitle(u"Say \"hi\"");
  csv.EndRecord();
  csv.BeginRecord();
  csv.WriteTitle(u"Gamma, \"G\"\r\nnext");
  // A rating of 0 doesn't block the cell: the 35 that follows still shows as 3.5.
  csv.WriteRating(0);
  csv.WriteRating(35);
  csv.WriteCustomFields({u"Shelf"}, {u""});
  csv.EndRecord();
  csv.BeginRecord();
  csv.EndRecord();
  csv.EndDocument();
  const std::string bytes = csv.OutputBytes();
  ASSERT_GE(bytes.size(), 2u);
  // The output is UTF-16 with its little-endian byte order mark. Utf16Bytes turns it into UTF-8
  // for the comparison, where the same mark reads EF BB BF.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(Utf16Bytes(bytes),
            "\xEF\xBB\xBF"
            "Title,Authors,Rating,Shelf\r\n"
            "\"Alpha\",\"A / B\",,\r\n"
            "\"Say \"\"hi\"\"\",\"\",,\r\n"
            "\"Gamma, \"\"G\"\"\r\nnext\",\"\",\"3.5\",\"\"\r\n"
            ",,,\r\n");
}

// The copies of a server library's items are counted, not stored: the
// "Copies" column shows the count, and the lent ones as the item list does.
TEST(ExportWriters, CopiesColumnFromTheCountedCopies) {
  struct Case {
    int total, available;
    // With no copy lent, the cell is the plain total. With 1 of 3 available it reads 1/3,
    // available first, and a total of 0 leaves it empty.
    const char* cell;
  } cases[] = {{3, 3, "\"3\""}, {3, 1, "\"1/3\""}, {0, 0, "\"\""}};
  CExportFieldWriter fields;
  CExporterCsv csv;
  csv.BeginDocument();
  for (const Case& c : cases) {
    IKestruneRecord* record = nullptr;
    // The new record comes back with a reference that this loop owns, hence the Release at the end
    // of each pass.
    ASSERT_EQ(QuorCreate(u"KestruneDL", u"IKestruneRecord", &record), S_OK);
    record->SetString(KFIELD_TITLE, u"T");
    record->SetInt(KFIELD_NUMCOPIESTOTAL, c.total);
    record->SetInt(KFIELD_NUMCOPIESAVAILABLE, c.available);
    std::int64_t sum = 0;
    csv.BeginRecord();
    fields.Write(record, {KFIELD_TITLE, KFIELD_NUMCOPIES}, csv, false, &sum);
    csv.EndRecord();
    record->Release();
  }
  csv.EndDocument();
  EXPECT_EQ(Utf16Bytes(csv.OutputBytes()),
            std::string("\xEF\xBB\xBFTitle,Copies\r\n\"T\",") + cases[0].cell + "\r\n\"T\"," + cases[1].cell +
                "\r\n\"T\"," + cases[2].cell + "\r\n");
}

TEST(ExportWriters, CsvWithoutSeparatorAndTracks) {
  CExporterCsv csv;
  // An empty separator is taken as given and not replaced by a comma, so headings and cells run
  // together as TitleTracks.
  csv.SetSeparator(u"");
  csv.BeginDocument();
  csv.BeginRecord();
  csv.WriteTitle(u"T");
  // Each string is one disc and each line in it one track. Numbering starts again at 1 for the
  // second disc, and the whole list stays in a single cell.
  csv.WriteTracks({u"Intro\r\nTheme", u"Finale"});
  csv.EndRecord();
  // The heading is present although EndDocument was not called.
  EXPECT_EQ(Utf16Bytes(csv.OutputBytes()),
            "\xEF\xBB\xBFTitleTracks\r\n\"T\"\"Disc #1 {1. Intro.  2. Theme.  }  Disc #2 {1. Finale.  }  \"\r\n");
}

TEST(ExportWriters, PlainText) {
  CExporterTxt txt;
  txt.BeginDocument();
  txt.BeginRecord();
  txt.WriteTitle(u"Alpha");
  txt.WriteField(KFIELD_AUTHORS, u"A\r\nB\r\nC", true);
  // An empty value leaves out its whole line, label included. The same holds for the custom field
  // Shelf below, so Box is the one that shows.
  txt.WriteField(KFIELD_GENRE, u"", true);
  txt.WriteCustomFields({u"Shelf", u"Box"}, {u"", u"7"});
  txt.WriteRating(5);
  txt.EndRecord();
  txt.BeginRecord();
  txt.WriteField(KFIELD_NOTES, u"n", false);
  txt.WriteTracks({u"One\r\nTwo", u"Three"});
  txt.EndRecord();
  const std::string bytes = txt.OutputBytes();
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // Two blank lines close the first record. The second ends with one more because its track list
  // adds a break of its own.
  EXPECT_EQ(Utf16Bytes(bytes),
            "\xEF\xBB\xBF"
            "Alpha\r\nAuthors: A / B / C\r\nBox: 7\r\nRating: 0.5\r\n\r\n\r\n"
            "Notes: n\r\nTracks: Disc #1\r\n1. One\r\n2. Two\r\nDisc #2\r\n1. Three\r\n\r\n\r\n\r\n");
}

TEST(ExportWriters, RtfRunsAndUnsignedEscapes) {
  CExporterRtf rtf;
  rtf.BeginDocument();
  // The font table has to come between BeginDocument and BeginBody: it sits inside the group that
  // the document opens and ahead of the text that selects fonts by number.
  rtf.WriteFontTable();
  rtf.BeginBody();
  rtf.BeginRecord();
  rtf.WriteTitle(u"Caf\u00e9 \u8a9e {x}\\\U0001F600");
  rtf.WriteField(KFIELD_NOTES, u"n", false);
  // Here an empty value keeps its labelled line, unlike in the plain text writer.
  rtf.WriteNamedValue(u"Shelf", u"");
  // The arguments end up as the average, the number of reviews, then titles, ratings and texts
  // matched by position. The empty review text still yields a paragraph.
  rtf.WriteReviews(u"4", u"1", {u"Good"}, {u"5"}, {u""});
  rtf.WriteTracks({u"A", u"B\r\nC"});
  rtf.EndRecord();
  rtf.EndDocument();
  // Everything is ASCII after escaping, so the bytes are compared directly, with no byte order
  // mark or conversion.
  EXPECT_EQ(rtf.OutputBytes(),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f\\fswiss\\fcharset0 Georgia;}}"
            "{\\*\\generator Kestrune;}{\\info{\\author Kestrune}}\\viewkind1\\uc1\\pard"
            "\\f0\\fs34 Caf\\u233? \\u35486? \\{x\\}\\\\\\u55357?\\u56832?\\par\n"
            "\\f1\\fs21\\b Notes: \\b0\\f1\\fs21 n\\par\n"
            "\\f1\\fs21\\b Shelf: \\b0\\f1\\fs21 \\par\n"
            "\\f1\\fs21\\b Average customer rating: \\b0\\f1\\fs21 4\\par\n"
            "\\f1\\fs21\\b Customer reviews: \\b0\\f1\\fs21 1\\par\n"
            "\\f1\\fs21\\b Good (5)\\b0\\par\n"
            "\\f1\\fs21 \\par\n"
            "\\f1\\fs21\\b Tracks: \\b0\\par\n"
            "\\f1\\fs21\\b Disc #1\\b0\\par\n\\f1\\fs21 1. A\\par\n"
            "\\f1\\fs21\\b Disc #2\\b0\\par\n\\f1\\fs21 1. B\\par\n\\f1\\fs21 2. C\\par\n"
            "\n}\n");
}

TEST(ExportWriters, RtfPicturesByTheirFormat) {
  std::string png = "\x89PNG\r\n\x1a\n";
  // Hex lines hold 41 bytes. 82 bytes fill two lines exactly, and the second still ends with a
  // line break before the closing brace. The JPEG's 83 bytes leave one over, and that short line
  // has no break after it.
  png.resize(82, '\x01');
  std::string jpeg = "\xFF\xD8\xFF";
  jpeg.resize(83, '\xAB');
  auto record = sptest::NewItem(7, u"T");
  // The format is recognised from the leading bytes, so two attachments of the same type get
  // \pngblip and \jpegblip. The GIF, also of type 1, produces no picture.
  sptest::SetAttachments(record.get(), {{1, png}, {2, "other"}, {1, jpeg}, {1, "GIF89a"}});
  CExporterRtf rtf;
  rtf.WritePictures(record.get());
  const auto hex = [](const std::string& bytes, std::size_t from, std::size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = from; i < from + count; ++i) {
      // The cast matters where char is signed: 0x89 would otherwise be negative and index before
      // the start of digits. With it, the byte gives 8 and then 9.
      text += digits[static_cast<unsigned char>(bytes[i]) >> 4];
      text += digits[static_cast<unsigned char>(bytes[i]) & 15];
    }
    return text;
  };
  EXPECT_EQ(rtf.OutputBytes(),
            "{\\pict\\pngblip\\picscalex100\\picscaley100 \n" + hex(png, 0, 41) + "\n" + hex(png, 41, 41) +
                "\n}\\par\n"
                "{\\pict\\jpegblip\\picscalex100\\picscaley100 \n" +
                hex(jpeg, 0, 41) + "\n" + hex(jpeg, 41, 41) + "\n" + hex(jpeg, 82, 1) +
                "}\\par\n"
                "\\par\n");
}

// Gives each test its own temporary folder with images and css inside, since the writer puts
// pictures and style sheets on disk as well as building the page. A failed assertion in SetUp
// keeps the test body from running.
class ExportHtmlWriter : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("images"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("css"));
    // The writer gets full paths, but the page links to css/ and images/ relative to itself, so
    // the exported folder can be moved.
    m_html.SetFolders(Path("images"), Path("css"));
  }
  std::u16string Path(const char* name) const { return sptest::U16(m_dir.filePath(name)); }
  // Builds the expected page head. The title goes in as it is, so the caller passes it already
  // escaped.
  std::string Head(const char* sheet, const char* title) const {
    return std::string(
               "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
               "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
               "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n"
               "\t<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
               "\t<link rel=\"stylesheet\" type=\"text/css\" href=\"css/") +
           sheet + "\" />\r\n\t<title>" + title + "</title>\r\n</head>\r\n";
  }

  // Declared ahead of the writer and therefore destroyed after it, which keeps the folder in place
  // for the writer's whole life. Its destructor deletes the folder and the files in it.
  QTemporaryDir m_dir;
  CExporterHtml m_html;
};

TEST_F(ExportHtmlWriter, ListLayoutWithLinkedTitles) {
  m_html.SetGridLayout(false);
  m_html.SetLinkTitles(true);
  m_html.SetPageTitle(u"My <list>");
  m_html.BeginDocument();
  m_html.BeginBody();
  m_html.BeginRecord();
  // The link target is the HTML form of the safe file name plus .html, so the colon and spaces of
  // the title appear as 5F and 20.
  m_html.WriteTitle(u"Die Hard: 2");
  // A rating of 0 still claims its column, which is why Rating stands between Title and Notes even
  // though the first record's cell is empty.
  m_html.WriteRating(0);
  m_html.WriteField(KFIELD_NOTES, u"a<b & c", false);
  m_html.EndRecord();
  m_html.BeginRecord();
  m_html.WriteTitle(u"X");
  m_html.WriteRating(35);
  m_html.EndRecord();
  m_html.EndDocument();
  const std::string stars = plat::Utf16ToUtf8(CExporterHtml::MakeStars(u"3.5", u"images"));
  // The second record has no notes but still gets an empty cell, which keeps the columns aligned.
  // Row classes alternate, starting with odd.
  EXPECT_EQ(m_html.OutputBytes(),
            Head("mainstyle-list.css", "My &lt;list&gt;") +
                "<body>\r\n\t<table id=\"content-table\">\r\n\t\t<caption>My &lt;list&gt;</caption>\r\n"
                "\t\t<thead>\r\n\t\t\t<tr>\r\n"
                "\t\t\t\t<th scope=\"col\">Title</th>\r\n"
                "\t\t\t\t<th scope=\"col\">Rating</th>\r\n"
                "\t\t\t\t<th scope=\"col\">Notes</th>\r\n"
                "\t\t\t</tr>\r\n\t\t</thead>\r\n\t\t<tbody>\r\n"
                "\t\t\t<tr class=\"odd\">\r\n"
                "\t\t\t\t<td class=\"title\"><a href=\"Die20Hard5F202.html\" class=\"title\">Die Hard: 2</a></td>\r\n"
                "\t\t\t\t<td class=\"rating\"></td>\r\n"
                "\t\t\t\t<td class=\"notes\">a&lt;b &amp; c</td>\r\n"
                "\t\t\t</tr>\r\n"
                "\t\t\t<tr class=\"even\">\r\n"
                "\t\t\t\t<td class=\"title\"><a href=\"X.html\" class=\"title\">X</a></td>\r\n"
                "\t\t\t\t<td class=\"rating\">" +
                stars +
                "</td>\r\n"
                "\t\t\t\t<td class=\"notes\"></td>\r\n"
                "\t\t\t</tr>\r\n\t\t</tbody>\r\n\t</table>\r\n</body>\r\n</html>\r\n");
  // Producing the page also puts the style sheet and star pictures it links to into the folders,
  // so the result can be viewed on its own.
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("css/mainstyle-list.css")));
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("images/rating-fullstar.gif")));
}

// The list starts with a column for every exported field, so a field that
// no record holds still shows; a description keeps its lines in both layouts.
TEST_F(ExportHtmlWriter, ListHasEveryExportedColumnAndValuesKeepTheirLines) {
  m_html.SetGridLayout(false);
  // The fields are set before the document begins and fix the order of columns. Media gets a
  // heading and an empty cell though no record supplies it.
  m_html.SetColumnFields({KFIELD_TITLE, KFIELD_MEDIA, KFIELD_DESCRIPTION});
  m_html.SetPageTitle(u"T");
  m_html.BeginDocument();
  m_html.BeginRecord();
  m_html.WriteTitle(u"Emma");
  m_html.WriteField(KFIELD_DESCRIPTION, u"One.\r\nTwo & three.", false);
  m_html.EndRecord();
  m_html.EndDocument();
  const std::string list = m_html.OutputBytes();
  EXPECT_NE(list.find("\t\t\t\t<th scope=\"col\">Title</th>\r\n"
                      "\t\t\t\t<th scope=\"col\">Media</th>\r\n"
                      "\t\t\t\t<th scope=\"col\">Description</th>\r\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("\t\t\t\t<td class=\"title\">Emma</td>\r\n"
                      "\t\t\t\t<td class=\"media\"></td>\r\n"
                      "\t\t\t\t<td class=\"description\">One.<br />Two &amp; three.</td>\r\n"),
            std::string::npos)
      << list;

  // The same writer now makes a second page in the other layout, so the list page is cleared out
  // first.
  m_html.ClearBuffers();
  m_html.SetGridLayout(true);
  m_html.BeginDocument();
  m_html.BeginRecord();
  m_html.WriteField(KFIELD_DESCRIPTION, u"One.\nTwo.", false);
  m_html.EndRecord();
  m_html.EndDocument();
  EXPECT_NE(m_html.OutputBytes().find("<div class=\"field-value\">One.<br />Two.</div>"), std::string::npos);
}

TEST_F(ExportHtmlWriter, GridLayoutWithPictures) {
  m_html.SetGridLayout(true);
  m_html.SetPageTitle(u"T");
  auto record = sptest::NewItem(7, u"A & B");
  // Pictures are named by record id and attachment type. Both attachments of type 1 map to
  // 7-1.jpg, so the page shows that file twice.
  sptest::SetAttachments(record.get(), {{1, "old"}, {1, "xyz"}, {9, "nine"}});
  m_html.BeginDocument();
  m_html.BeginBody();
  m_html.BeginRecord();
  m_html.WriteTitle(u"A & B");
  m_html.WritePictures(record.get());
  m_html.WriteField(KFIELD_NOTES, u"n", false);
  // In the grid an empty value leaves out its block altogether; the list layout would need a cell
  // for it.
  m_html.WriteField(KFIELD_GENRE, u"", true);
  // The custom field's name serves twice: as the class my-shelf, lower case with a hyphen, and as
  // the label in its own spelling. The value is escaped.
  m_html.WriteCustomFields({u"My Shelf"}, {u"<3>"});
  m_html.EndRecord();
  m_html.EndDocument();
  const auto picture = [](const char* file, const char* type, const char* label) {
    return std::string("\t\t\t\t<div class=\"image-") + type + "\">\r\n\t\t\t\t\t<dt>\r\n\t\t\t\t\t\t<img src=\"images/" +
           file + "\" />\r\n\t\t\t\t\t</dt>\r\n\t\t\t\t\t<dd>" + label + "</dd>\r\n\t\t\t\t</div>\r\n";
  };
  EXPECT_EQ(m_html.OutputBytes(),
            Head("mainstyle-grid.css", "T") +
                "<body>\r\n\t<div id=\"master-wrap\">\r\n\t\t<div class=\"item-wrap\">\r\n"
                "\t\t\t<div class=\"title\">A &amp; B</div>\r\n"
                "\t\t\t<div class=\"image-wrap\">\r\n" +
                picture("7-1.jpg", "1", "Cover") + picture("7-1.jpg", "1", "Cover") +
                picture("7-9.jpg", "9", "Attachment 4") +
                "\t\t\t</div>\r\n"
                "\t\t\t<div class=\"field-wrap notes\">\r\n\t\t\t\t<div class=\"field-name\">Notes:</div>\r\n"
                "\t\t\t\t<div class=\"field-value\">n</div>\r\n\t\t\t</div>\r\n"
                "\t\t\t<div class=\"field-wrap my-shelf\">\r\n\t\t\t\t<div class=\"field-name\">My Shelf:</div>\r\n"
                "\t\t\t\t<div class=\"field-value\">&lt;3&gt;</div>\r\n\t\t\t</div>\r\n"
                "\t\t</div>\r\n\t</div>\r\n</body>\r\n</html>\r\n");
  // The later attachment of the same type overwrites the earlier one, so the file holds xyz and
  // not old.
  EXPECT_EQ(ReadBytes(m_dir.filePath("images/7-1.jpg").toStdString()), "xyz");
  EXPECT_TRUE(QFileInfo::exists(m_dir.filePath("css/mainstyle-grid.css")));
}

TEST_F(ExportHtmlWriter, StyleMarkersOfTheChosenStyle) {
  m_html.SetStyle(1, 3, 5);
  // COLOR-0 occurs at both ends of the text to show that a marker is replaced wherever it appears,
  // not just the first time. The bars between the markers pass through unchanged.
  EXPECT_EQ(m_html.FillStyleSheet("<!--COLOR-0-->|<!--COLOR-1-->|<!--IMAGE-0-->|<!--IMAGE-1-->|<!--HEIGHT-0-->|"
                                  "<!--HEIGHT-1-->|<!--WIDTH-0-->|<!--SIZE-0-->|<!--MARGIN-0-->|<!--OVERFLOW-0-->|"
                                  "<!--COLOR-0-->"),
            "#006633|#F4FFFA|th-bkgnd-2.gif|caption-bg-2.gif|120px|60px|15px|12pt|0px|scroll|#006633");
  // The third argument stays at 5, and so does the width of 60px; the heights, font size and
  // margin follow the other two.
  m_html.SetStyle(0, 0, 5);
  EXPECT_EQ(m_html.FillStyleSheet("<!--HEIGHT-0-->|<!--HEIGHT-1-->|<!--WIDTH-0-->|<!--SIZE-0-->|<!--MARGIN-0-->"),
            "auto|240px|60px|18px|10px");
}

}  // namespace
