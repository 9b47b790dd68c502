#pragma once
// HTML writer: an XHTML page in UTF-8, as a list table (one row per record)
// or a grid of item blocks, with a style sheet and pictures beside it.
#include "ExporterBase.h"

namespace kestrunesp {

class CExporterHtml : public CTableExporterBase {
public:
  void SetGridLayout(bool grid) { m_grid = grid; }
  void SetLinkTitles(bool on) { m_linkTitles = on; }
  void SetStyle(int layoutMode, int colorStyle, int pictureSize);
  void SetPageTitle(std::u16string title) { m_pageTitle = std::move(title); }
  void SetFolders(std::u16string images, std::u16string css);
  // The fields whose columns a list table starts with, in order, so a field
  // that no record holds still has its (empty) column.
  void SetColumnFields(std::vector<FieldId> fields) { m_columnFields = std::move(fields); }

  const char16_t* GetExtension() override { return u"html"; }
  int GetOutputKind() override { return 0; }
  void BeginDocument() override;
  void BeginBody() override;
  void EndDocument() override;
  void WriteField(FieldId id, std::u16string_view text, bool multiValue) override;
  void WriteNamedValue(std::u16string_view name, std::u16string_view value) override;
  void WritePictures(IKestruneRecord* record) override;
  void WriteCustomFields(const TextList& names, const TextList& values) override;
  void WriteReviews(std::u16string_view average, std::u16string_view count, const TextList& summaries,
                    const TextList& ratings, const TextList& comments) override;
  void WriteTracks(const TextList& discs) override;
  void WriteTitle(std::u16string_view title) override;
  void WriteRating(int rating) override;
  void BeginRecord() override;
  void EndRecord() override;

  // Blanks become "-", ' . , " : ; are dropped, the rest is lower-cased.
  static std::u16string MakeClassName(std::u16string_view name);
  // Five star pictures for a rating text ("3.5"); empty when the text does
  // not start with a number.
  static std::u16string MakeStars(std::u16string_view ratingText, std::u16string_view prefix);
  // The style template with the markers of the chosen style filled in.
  std::string FillStyleSheet(std::string text) const;

protected:
  void RenderOutput() override;

private:
  // A field whose value is already markup.
  void WriteMarkupField(FieldId id, std::u16string markup);
  // Grid: the field block of a value already made markup; nothing when empty.
  void NamedMarkup(std::u16string_view name, std::u16string_view markup);
  void WriteHead();
  void Line(int tabs, std::u16string_view text);
  void WriteStyleSheet();
  void WriteSupportPictures();
  std::u16string PictureLabel(int type) const;

  bool m_grid = false;
  bool m_linkTitles = false;
  int m_layoutMode = 0;
  int m_colorStyle = 0;
  int m_pictureSize = 2;
  std::u16string m_pageTitle;
  std::u16string m_imagesFolder;
  std::u16string m_cssFolder;
  std::vector<FieldId> m_columnFields;
};

}  // namespace kestrunesp
