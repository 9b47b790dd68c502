/*
 * Produces the page in one of two layouts, chosen by m_grid. The grid layout appends markup to the
 * byte buffer as the calls come in; the list layout collects cells and builds its table in
 * RenderOutput. BeginDocument also writes the style sheet and the support pictures, so style,
 * folders and column fields must be set before it. Cell values are finished markup: they are
 * escaped on the way in and inserted unchanged at the end.
 */
#include "ExporterHtml.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <vector>

#include "ExportFiles.h"
#include "KestruneAttachments.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/text.h"
#include "KestruneRes/ResourceIds.h"

namespace kestrunesp {

namespace {

// Style values by table row and style index.
struct StyleTable {
  const char* name;
  // The outer index is the number in the marker, the inner one the chosen style: HEIGHT-1 takes
  // its value from the second row.
  std::vector<std::vector<const char*>> rows;
};
const StyleTable kMargin{"MARGIN", {{"10px", "0px"}}};
// Heights, widths and text sizes are indexed by picture size, 0 to 5: size 2 gives 240px for
// HEIGHT-0 and 150px for HEIGHT-1.
const StyleTable kHeight{"HEIGHT",
                         {{"480px", "325px", "240px", "190px", "162px", "120px"},
                          {"180px", "170px", "150px", "110px", "100px", "60px"}}};
const StyleTable kWidth{"WIDTH", {{"60px", "40px", "30px", "25px", "25px", "15px"}}};
const StyleTable kSize{"SIZE", {{"14pt", "14pt", "14pt", "13pt", "13pt", "12pt"}}};
// Colours and background images are indexed by colour style, 0 to 5, and MARGIN above by layout
// mode.
const StyleTable kColor{"COLOR",
                        {{"#003366", "#003366", "#006633", "#006633", "#151515", "#151515"},
                         {"transparent", "#F4FAFF", "transparent", "#F4FFFA", "transparent", "#E8E8E8"}}};
const StyleTable kImage{"IMAGE",
                        {{"th-bkgnd-1.gif", "th-bkgnd-1.gif", "th-bkgnd-2.gif", "th-bkgnd-2.gif", "th-bkgnd-3.gif",
                          "th-bkgnd-3.gif"},
                         {"caption-bg-1.gif", "caption-bg-1.gif", "caption-bg-2.gif", "caption-bg-2.gif",
                          "caption-bg-3.gif", "caption-bg-3.gif"}}};

// Each name serves as resource name and as file name. The star pictures are named again in
// MakeStars and the backgrounds in kImage, so a rename has to be made in both places.
const char16_t* const kSupportPictures[] = {
    u"rating-halfstar.gif", u"rating-fullstar.gif", u"rating-emptystar.gif", u"caption-bg-1.gif", u"caption-bg-2.gif",
    u"caption-bg-3.gif",    u"th-bkgnd-1.gif",      u"th-bkgnd-2.gif",       u"th-bkgnd-3.gif"};

// The search goes on behind the inserted value, so a value that contained its own marker would not
// be replaced again without end.
void ReplaceAll(std::string& text, std::string_view marker, std::string_view value) {
  for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
    text.replace(at, marker.size(), value);
}

void ReplaceMarkers(std::string& text, const StyleTable& table, int index) {
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    const auto& values = table.rows[row];
    // An index without a value leaves the marker in the text, and the other rows are still tried.
    if (index < 0 || static_cast<std::size_t>(index) >= values.size()) continue;
    ReplaceAll(text, "<!--" + std::string(table.name) + "-" + std::to_string(row) + "-->", values[index]);
  }
}

// Returns an empty string when the module, the resource or its data can't be had. The data belongs
// to the loaded module and is not freed; the string is a copy.
std::string ResourceBytes(const char16_t* name, const char16_t* type) {
  HMODULE module = nullptr;
  if (FAILED(QuorGetResource(&module)) || !module) return {};
  HRSRC resource = FindResourceW(module, name, type);
  if (!resource) return {};
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
  return data ? std::string(data, SizeofResource(module, resource)) : std::string();
}

// Item 42 with type 1 gives "42-1.jpg". The file and the image link both take their name from
// here.
std::u16string ItemPictureName(std::int64_t itemId, int type) {
  return NumberText(itemId) + u'-' + NumberText(type) + u".jpg";
}

}  // namespace

// Values out of range are moved to the nearest valid one, so a colour style of 7 becomes 5. This
// keeps the indexes within the style tables.
void CExporterHtml::SetStyle(int layoutMode, int colorStyle, int pictureSize) {
  m_layoutMode = std::clamp(layoutMode, 0, 1);
  m_colorStyle = std::clamp(colorStyle, 0, 5);
  m_pictureSize = std::clamp(pictureSize, 0, 5);
}

void CExporterHtml::SetFolders(std::u16string images, std::u16string css) {
  m_imagesFolder = std::move(images);
  m_cssFolder = std::move(css);
}

void CExporterHtml::Line(int tabs, std::u16string_view text) {
  m_bytes.append(static_cast<std::size_t>(tabs), '\t');
  m_bytes += plat::Utf16ToUtf8(text);
  m_bytes += "\r\n";
}

// The grid layout calls this at the start of the document, the list layout when rendering, so the
// page title must be set by then.
void CExporterHtml::WriteHead() {
  Line(0, u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
          u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
  Line(0, u"<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  Line(0, u"<head>");
  Line(1, u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />");
  // The link is relative to the page and must name the file that WriteStyleSheet creates in the
  // CSS folder.
  Line(1, m_grid ? u"<link rel=\"stylesheet\" type=\"text/css\" href=\"css/mainstyle-grid.css\" />"
                 : u"<link rel=\"stylesheet\" type=\"text/css\" href=\"css/mainstyle-list.css\" />");
  Line(1, u"<title>" + EscapeHtml(m_pageTitle) + u"</title>");
  Line(0, u"</head>");
}

void CExporterHtml::BeginDocument() {
  if (m_grid) {
    WriteHead();
  } else {
    ResetTable();
    // Adding the columns up front fixes their order. Otherwise it would depend on which record
    // first has a value for which field. Fields without a display name get no column.
    for (const FieldId id : m_columnFields)
      if (const char16_t* name = FieldName(id)) AddColumn(name);
  }
  WriteStyleSheet();
  WriteSupportPictures();
}

void CExporterHtml::BeginBody() {
  if (!m_grid) return;
  Line(0, u"<body>");
  Line(1, u"<div id=\"master-wrap\">");
}

void CExporterHtml::EndDocument() {
  if (!m_grid) return;
  Line(1, u"</div>");
  Line(0, u"</body>");
  Line(0, u"</html>");
}

void CExporterHtml::BeginRecord() {
  if (m_grid) Line(2, u"<div class=\"item-wrap\">");
  else ClearCurrentRow();
}

void CExporterHtml::EndRecord() {
  if (m_grid) Line(2, u"</div>");
  else StoreCurrentRow();
}

// Expects markup that is already escaped, since neither layout escapes it again. A field without a
// display name is dropped.
void CExporterHtml::WriteMarkupField(FieldId id, std::u16string markup) {
  const char16_t* name = FieldName(id);
  if (!name) return;
  if (!m_grid) SetColumnValue(name, std::move(markup));
  else NamedMarkup(name, markup);
}

void CExporterHtml::WriteField(FieldId id, std::u16string_view text, bool multiValue) {
  // Several values are joined on one line, while a plain text keeps its line breaks: "A\r\nB"
  // becomes "A / B" in the first case and two lines in the second.
  WriteMarkupField(id, multiValue ? EscapeHtml(JoinMultiValue(text)) : EscapeHtmlLines(text));
}

void CExporterHtml::WriteNamedValue(std::u16string_view name, std::u16string_view value) {
  if (!m_grid) SetColumnValue(name, EscapeHtml(value));
  else NamedMarkup(name, EscapeHtml(value));
}

void CExporterHtml::NamedMarkup(std::u16string_view name, std::u16string_view markup) {
  // In the grid layout an empty value leaves out the label too. The list layout stores the empty
  // cell instead.
  if (markup.empty()) return;
  Line(3, u"<div class=\"field-wrap " + EscapeHtml(MakeClassName(name), true) + u"\">");
  Line(4, u"<div class=\"field-name\">" + EscapeHtml(name) + u":</div>");
  Line(4, u"<div class=\"field-value\">" + std::u16string(markup) + u"</div>");
  Line(3, u"</div>");
}

void CExporterHtml::WriteCustomFields(const TextList& names, const TextList& values) {
  if (names.empty() || names.size() != values.size()) return;
  for (std::size_t i = 0; i < names.size(); ++i) WriteNamedValue(names[i], values[i]);
}

void CExporterHtml::WriteTitle(std::u16string_view title) {
  if (m_grid) {
    Line(3, u"<div class=\"title\">" + EscapeHtml(title) + u"</div>");
    return;
  }
  if (!m_linkTitles) {
    WriteField(KFIELD_TITLE, title, false);
    return;
  }
  // The link points to the item's own page, so that page has to be saved under the same
  // MakeSafeFileName form: "Up 2" links to "Up202.html". Hex coding leaves just letters and
  // digits, so the target needs no escaping.
  WriteMarkupField(KFIELD_TITLE, u"<a href=\"" + MakeSafeFileName(title, true) + u".html\" class=\"title\">" +
                                     EscapeHtml(title) + u"</a>");
}

void CExporterHtml::WriteRating(int rating) {
  // A rating of 0 or less gives empty markup, not five empty stars: the grid then shows no rating
  // and the list an empty cell.
  WriteMarkupField(KFIELD_RATING, rating > 0 ? MakeStars(RatingText(rating), u"images") : std::u16string());
}

void CExporterHtml::WriteReviews(std::u16string_view average, std::u16string_view count, const TextList& summaries,
                                 const TextList& ratings, const TextList& comments) {
  WriteMarkupField(KFIELD_AVGCUSTOMERRATING, MakeStars(average, u"images"));
  WriteField(KFIELD_TOTALCUSTOMERREVIEW, count, false);
  // The list layout shows the average and the total but not the review texts.
  if (!m_grid) return;
  std::u16string text;
  // Stops at the shortest of the three lists, so no index runs past an end.
  for (std::size_t i = 0; i < summaries.size() && i < ratings.size() && i < comments.size(); ++i) {
    text += u"<p>\r\n<b>" + EscapeHtml(summaries[i]) + u"</b> " + MakeStars(ratings[i], u"images") +
            u"<br />\r\n" + EscapeHtml(comments[i]) + u"\r\n</p>\r\n";
  }
  if (!text.empty()) WriteMarkupField(KFIELD_CRCOMMENT, std::move(text));
}

void CExporterHtml::WriteTracks(const TextList& discs) {
  std::u16string text;
  for (std::size_t disc = 0; disc < discs.size(); ++disc) {
    text += u"<b>Disc #" + NumberText(static_cast<long long>(disc) + 1) + u"</b><br />\r\n<ol class=\"tracks\">\r\n";
    // The ordered list numbers the tracks in the browser, starting again at 1 for each disc.
    for (const std::u16string& line : plat::Split(discs[disc], u"\r\n", plat::EmptyParts::Drop))
      text += u"<li>" + EscapeHtml(line) + u"</li>\r\n";
    text += u"</ol>\r\n";
  }
  WriteMarkupField(KFIELD_TRACKS, std::move(text));
}

// The resource text holds five fixed labels and then a format for higher types, parted by bars.
// Type 2 takes the second label; type 7 fills the format with 7 - 5 = 2. With fewer than six
// parts, or when formatting fails, the label is empty.
std::u16string CExporterHtml::PictureLabel(int type) const {
  HMODULE module = nullptr;
  QuorGetResource(&module);
  const TextList parts = plat::Split(plat::LoadResString(module, IDS_PICTURE_LABELS), u"|", plat::EmptyParts::Drop);
  if (parts.size() < 6) return {};
  if (type >= 1 && type <= 5) return parts[static_cast<std::size_t>(type - 1)];
  std::u16string label;
  if (!plat::Format(label, parts[5], type - 5)) return {};
  return label.substr(0, 259);
}

void CExporterHtml::WritePictures(IKestruneRecord* record) {
  std::vector<std::int32_t> types;
  // The list layout has no place for pictures, so it writes neither the markup nor the picture
  // files.
  if (!m_grid || !AttachmentTypes(record, &types)) return;
  std::int64_t itemId = 0;
  record->GetInt64(KFIELD_ID, &itemId);
  Line(3, u"<div class=\"image-wrap\">");
  for (std::size_t i = 0; i < types.size(); ++i) {
    const void* content = nullptr;
    int size = 0;
    // An attachment without content is skipped before its file and its markup, so the page gets no
    // entry for it. The index i still counts it, as types and content fields share the list
    // position.
    if (FAILED(record->GetBlob(kestrune::AttachmentContentField(static_cast<int>(i)), &content, &size)) || size <= 0)
      continue;
    const std::u16string fileName = ItemPictureName(itemId, types[i]);
    WriteFileBytes(m_imagesFolder + u'/' + fileName,
                   std::string_view(static_cast<const char*>(content), static_cast<std::size_t>(size)));
    Line(4, u"<div class=\"image-" + NumberText(types[i]) + u"\">");
    Line(5, u"<dt>");
    Line(6, u"<img src=\"images/" + fileName + u"\" />");
    Line(5, u"</dt>");
    Line(5, u"<dd>" + EscapeHtml(PictureLabel(types[i])) + u"</dd>");
    Line(4, u"</div>");
  }
  Line(3, u"</div>");
}

// "Running Time:" becomes "running-time". Grid fields and table cells both take their class from
// here, so a change also affects the rules in both style sheets. QString lowers letters beyond
// ASCII as well.
std::u16string CExporterHtml::MakeClassName(std::u16string_view name) {
  std::u16string result;
  for (const char16_t c : name) {
    if (c == u' ') result += u'-';
    else if (std::u16string_view(u"'.,\":;").find(c) == std::u16string_view::npos) result += c;
  }
  return QString::fromStdU16String(result).toLower().toStdU16String();
}

// Draws five pictures, taking 1 off the value for each: "3.5" gives three full stars, a half one
// at 0.5 and an empty one. A remainder below 0.5 is not shown, so "4.3" looks like "4".
std::u16string CExporterHtml::MakeStars(std::u16string_view ratingText, std::u16string_view prefix) {
  std::string text = plat::Utf16ToUtf8(ratingText);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  double value = 0;
  if (start != std::string::npos) {
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped first. It
    // ignores the locale and expects a point as the decimal sign.
    std::size_t at = start + (text[start] == '+' ? 1 : 0);
    const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Text that is not a number gives no stars, whereas a blank text keeps the value 0 and gives
    // five empty ones.
    if (result.ec != std::errc()) return {};
  }
  std::u16string stars;
  for (int i = 0; i < 5; ++i, value -= 1) {
    const char16_t* picture = value >= 1 ? u"/rating-fullstar.gif" : value >= 0.5 ? u"/rating-halfstar.gif"
                                                                                   : u"/rating-emptystar.gif";
    stars += u"<img align=\"absmiddle\" alt=\"" + EscapeHtml(ratingText, true) + u"\" src=\"" +
             std::u16string(prefix) + picture + u"\">";
  }
  return stars;
}

// Fills the markers of the template. Layout mode 0 uses fixed sizes and ignores the picture size;
// mode 1 takes them from the size tables. Colours and background images depend on the colour style
// in both modes.
std::string CExporterHtml::FillStyleSheet(std::string text) const {
  ReplaceMarkers(text, kMargin, m_layoutMode);
  if (m_layoutMode == 0) {
    ReplaceAll(text, "<!--HEIGHT-0-->", "auto");
    ReplaceAll(text, "<!--HEIGHT-1-->", "240px");
    ReplaceAll(text, "<!--WIDTH-0-->", "60px");
    ReplaceAll(text, "<!--SIZE-0-->", "18px");
    ReplaceAll(text, "<!--OVERFLOW-0-->", "auto");
  } else {
    ReplaceAll(text, "<!--OVERFLOW-0-->", "scroll");
    for (const StyleTable* table : {&kHeight, &kWidth, &kSize}) ReplaceMarkers(text, *table, m_pictureSize);
  }
  ReplaceMarkers(text, kColor, m_colorStyle);
  ReplaceMarkers(text, kImage, m_colorStyle);
  return text;
}

void CExporterHtml::WriteStyleSheet() {
  const std::string sheet = FillStyleSheet(ResourceBytes(m_grid ? u"css-grid-var.css" : u"css-list-var.css", RT_HTML));
  WriteFileBytes(m_cssFolder + (m_grid ? u"/mainstyle-grid.css" : u"/mainstyle-list.css"), sheet);
}

void CExporterHtml::WriteSupportPictures() {
  for (const char16_t* name : kSupportPictures) {
    // The resources are looked up by upper-case name, while the files keep the lower-case spelling
    // that the page and the style sheet refer to.
    const std::u16string upper = QString::fromStdU16String(name).toUpper().toStdU16String();
    // FindResourceW reads a type text that starts with # as a decimal type number.
    WriteFileBytes(m_imagesFolder + u'/' + name, ResourceBytes(upper.c_str(), u"#2110"));
  }
}

void CExporterHtml::RenderOutput() {
  // A grid page is already complete in the buffer. Without rows the list layout leaves the buffer
  // as it is.
  if (m_grid || m_rows.empty()) return;
  // Starting from an empty buffer keeps a second rendering from adding another page behind the
  // first.
  m_bytes.clear();
  WriteHead();
  Line(0, u"<body>");
  Line(1, u"<table id=\"content-table\">");
  Line(2, u"<caption>" + EscapeHtml(m_pageTitle) + u"</caption>");
  Line(2, u"<thead>");
  Line(3, u"<tr>");
  for (const std::u16string& column : m_columns) Line(4, u"<th scope=\"col\">" + EscapeHtml(column) + u"</th>");
  Line(3, u"</tr>");
  Line(2, u"</thead>");
  Line(2, u"<tbody>");
  for (std::size_t k = 0; k < m_rows.size(); ++k) {
    // Rows are counted from 1 for the class names, so index 0 is "odd".
    Line(3, k % 2 == 0 ? u"<tr class=\"odd\">" : u"<tr class=\"even\">");
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
      std::u16string cell = u"<td class=\"" + EscapeHtml(MakeClassName(m_columns[i]), true) + u"\">";
      // The cell is markup already, so escaping it here would show its tags as text. A row stored
      // before a column was added gets an empty cell, which keeps the columns aligned.
      if (i < m_rows[k].size()) cell += m_rows[k][i];
      Line(4, cell + u"</td>");
    }
    Line(3, u"</tr>");
  }
  Line(2, u"</tbody>");
  Line(1, u"</table>");
  Line(0, u"</body>");
  Line(0, u"</html>");
}

}  // namespace kestrunesp
