/*
 * Builds a complete theme package in memory, writes it to a folder and puts a theme service over
 * that folder, so tests know the size and colour of what they get back. The pictures are drawn as
 * solid areas, encoded as PNG and packed together with the XML that refers to them by file name.
 * Loading and selecting are left to the test, which lets it also check the service before a
 * selection. Frame size, window position and the XML numbers depend on one another and must be
 * changed together.
 */
#pragma once
// A data folder holding a small synthetic theme package: 40 x 60 frames with
// a 30 x 50 window, two schemes, templates that show the title.
#include <QBuffer>
#include <QImage>

#include "../KestruneTheme.h"
#include "package_fixture.h"
#include "sp_environment.h"

namespace sptest {

inline Bytes Png(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return Bytes(data.begin(), data.end());
}

inline QImage Solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_ARGB32);
  image.fill(colour);
  return image;
}

// The cleared area covers x 5 to 34 and y 5 to 54, which is the 30 x 50 window at 5,5 that
// SchemeXml declares.
inline QImage FrameWithWindow() {
  QImage frame = Solid(40, 60, qRgba(255, 0, 0, 255));
  for (int y = 5; y < 55; ++y)
    for (int x = 5; x < 35; ++x) frame.setPixel(x, y, 0);
  return frame;
}

// Book and Disc differ only in autosize, so a difference between their pictures comes from that
// setting.
inline std::string SchemeXml(const std::string& name) {
  return "<theme name=\"" + name + "\"><templates><detail file=\"d.html\" mode=\"detail\"/></templates>"
         "<virtualshelf background=\"bg.png\" uwidth=\"40\" uheight=\"60\" uhspace=\"10\" uvspace=\"20\">"
         "<param name=\"Rendering\" image=\"cell.png\"/><param name=\"LevelLabel\" image=\"label.png\" textcolor=\"#010203\"/>"
         "<group name=\"Book\" image=\"frame.png\" content=\"face.png\" autosize=\"true\" olx=\"5\" oly=\"5\" olwidth=\"30\" olheight=\"50\"/>"
         "<group name=\"Disc\" image=\"frame.png\" content=\"face.png\" olx=\"5\" oly=\"5\" olwidth=\"30\" olheight=\"50\"/>"
         "</virtualshelf></theme>";
}

inline Bytes TestPackage() {
  return kestrunesp::PackFiles({
      {"main.xml", ToBytes("<kestrunepackage><info><name>Test</name><author>Ann</author></info>" + SchemeXml("A") +
                           SchemeXml("B") + "</kestrunepackage>")},
      {"d.html", ToBytes("<p><!--Define:ItemBlockBegin-->[FieldValue:0x10000006]<!--Define:ItemBlockEnd--></p>")},
      {"frame.png", Png(FrameWithWindow())},
      {"face.png", Png(Solid(20, 30, qRgba(0, 0, 255, 255)))},
      {"cell.png", Png(Solid(40, 60, qRgba(9, 9, 9, 255)))},
      {"bg.png", Png(Solid(100, 50, qRgba(200, 150, 100, 255)))},
      {"label.png", Png(Solid(10, 50, qRgba(50, 50, 50, 255)))},
  });
}

// A theme service over a temp data folder holding "test.ktp".
class ThemeServiceTest : public ::testing::Test {
protected:
  ThemeServiceTest() {
    m_folder.Write("test.ktp", TestPackage());
    m_theme = std::make_unique<CQuorObject<kestrunesp::CKestruneTheme>>(m_folder.Path(""));
  }
  IKestruneTheme* Theme() { return m_theme.get(); }
  // The assertions leave only this helper; the calling test carries on after a failure.
  void LoadAndSelect(int scheme = 0) {
    ASSERT_EQ(Theme()->LoadThemes(), S_OK);
    ASSERT_EQ(Theme()->SelectTheme(u"test.ktp", scheme), S_OK);
  }

  // Declared before the service, so the folder is destroyed after it.
  PackageFolder m_folder;
  std::unique_ptr<CQuorObject<kestrunesp::CKestruneTheme>> m_theme;
};

// An item picture as a record attachment of type 1.
inline void AttachPicture(IKestruneRecord* item, const QImage& picture) {
  const Bytes png = Png(picture);
  item->SetInt(KFIELD_ATTACHMENTCOUNT, 1);
  // Ids and types are parallel lists whose length must match the attachment count.
  SetInts(item, KFIELD_ATTACHMENTIDS, {1});
  SetInts(item, KFIELD_ATTACHMENTTYPES, {1});
  item->SetBlob(KFIELD_ATTACHMENTCONTENT_BASE, png.data(), static_cast<int>(png.size()));
}

}  // namespace sptest
