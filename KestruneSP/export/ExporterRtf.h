#pragma once
// RTF writer: a 7-bit document, one title paragraph per record followed by its
// pictures and one paragraph per field with the name in bold.
#include "ExporterBase.h"

namespace kestrunesp {

class CExporterRtf : public CExporterBase {
public:
  const char16_t* GetExtension() override { return u"rtf"; }
  int GetOutputKind() override { return 0; }
  void BeginDocument() override;
  void WriteFontTable() override;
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
  void WriteRating(int rating) override { WriteField(KFIELD_RATING, RatingText(rating), false); }

private:
  void WriteRun(std::u16string_view text, bool bold, int font, int halfPoints);
  void EndParagraph() { m_bytes += "\\par\n"; }
  void WritePicture(const unsigned char* bytes, int size);
};

}  // namespace kestrunesp
