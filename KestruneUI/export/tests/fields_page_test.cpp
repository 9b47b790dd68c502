// The export wizard's fields page over the real options store and field
// catalogue: the saved set opens checked and in order, the buttons keep the
// title first, and the choice is stored on leaving and reaches the export.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "export/ExportWizard.h"
#include "IKestruneInfo.h"
#include "KestruneFields.h"
#include "QuorCom.h"
#include "wizard_support.h"

namespace kestruneui::exportui::testing {
namespace {

template <class T = QWidget>
T* Control(QWidget* sheet, int id) {
  return sheet->findChild<T*>(QString::number(id));
}

std::vector<int> Ints(IKestruneInfo* info, InfoBufferOption id) {
  void* data = nullptr;
  int count = 0;
  if (FAILED(info->GetBuffer(id, &data, &count)) || !data) return {};
  return std::vector<int>(static_cast<int*>(data), static_cast<int*>(data) + count);
}

void SetInts(IKestruneInfo* info, InfoBufferOption id, const std::vector<int>& values) {
  ASSERT_EQ(info->ResizeBuffer(id, static_cast<unsigned>(values.size())), S_OK);
  void* data = nullptr;
  int count = 0;
  ASSERT_EQ(info->GetBuffer(id, &data, &count), S_OK);
  std::copy(values.begin(), values.end(), static_cast<int*>(data));
}

// The fields of the checked rows, in list order.
std::vector<int> CheckedRows(QListWidget* list) {
  std::vector<int> fields;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->checkState() == Qt::Checked) fields.push_back(list->item(row)->data(Qt::UserRole).toInt());
  return fields;
}

void ClickRow(QListWidget* list, int row) {
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Up, down, show, hide.
std::vector<bool> Buttons(QWidget* sheet) {
  std::vector<bool> enabled;
  for (int id : {1074, 1107, 1108, 1109}) enabled.push_back(Control<QPushButton>(sheet, id)->isEnabled());
  return enabled;
}

struct FieldsPage : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &info), S_OK);
  }
  void TearDown() override { info->Release(); }
  // A new sheet, on the fields page of an RTF export.
  void ToFields(CWizardExport& sheet) {
    sheet.show();
    while (sheet.CurrentPageId() != PAGE_FIELDS) QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  }
  WizardEnvironment environment;
  IKestruneInfo* info = nullptr;
  FakeExporter exporter;
};

TEST_F(FieldsPage, SavedSetOpensInOrderAndTheChangedChoiceIsStoredAndExported) {
  // Title, genre, media: the order names positions in the ascending ids.
  SetInts(info, InfoBufferOption::ExportFieldSet, {KFIELD_TITLE, KFIELD_MEDIA, KFIELD_GENRE});
  SetInts(info, InfoBufferOption::ExportFieldSetOrder, {0, 2, 1});
  CWizardExport sheet(nullptr, {}, &exporter);
  ToFields(sheet);
  auto* list = Control<QListWidget>(&sheet, 1106);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(CheckedRows(list), (std::vector<int>{KFIELD_TITLE, KFIELD_GENRE, KFIELD_MEDIA}));
  ASSERT_GT(list->count(), 3);
  EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked) << "the checked fields come first";
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(Buttons(&sheet), (std::vector<bool>{false, false, false, false})) << "the title keeps its place";
  EXPECT_TRUE(Control<QCheckBox>(&sheet, 1127)->isChecked());

  // Media up to the second place, where it may not rise further.
  ClickRow(list, 2);
  EXPECT_EQ(Buttons(&sheet), (std::vector<bool>{true, true, false, true}));
  QTest::mouseClick(Control<QPushButton>(&sheet, 1074), Qt::LeftButton);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(Buttons(&sheet), (std::vector<bool>{false, true, false, true}));
  // The first unchecked candidate shown, genre hidden.
  const int shownField = list->item(3)->data(Qt::UserRole).toInt();
  ClickRow(list, 3);
  EXPECT_EQ(Buttons(&sheet), (std::vector<bool>{true, true, true, false}));
  QTest::mouseClick(Control<QPushButton>(&sheet, 1108), Qt::LeftButton);
  ClickRow(list, 2);
  QTest::mouseClick(Control<QPushButton>(&sheet, 1109), Qt::LeftButton);
  QTest::mouseClick(Control<QCheckBox>(&sheet, 1127), Qt::LeftButton, {}, QPoint(6, 6));
  const std::vector<int> shown{KFIELD_TITLE, KFIELD_MEDIA, shownField};
  EXPECT_EQ(CheckedRows(list), shown);

  // Leaving stores the set, ids ascending with the display order.
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_EQ(sheet.CurrentPageId(), PAGE_FILE);
  std::vector<int> ids = shown;
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(Ints(info, InfoBufferOption::ExportFieldSet), ids);
  std::vector<int> orders;
  for (int field : shown) orders.push_back(static_cast<int>(std::find(ids.begin(), ids.end(), field) - ids.begin()));
  EXPECT_EQ(Ints(info, InfoBufferOption::ExportFieldSetOrder), orders);

  // The export gets the checked fields in list order and the box's flag.
  QTest::keyClicks(Control<QLineEdit>(&sheet, 1489), QStringLiteral("fields.rtf"));
  QTest::mouseClick(sheet.NextButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.CurrentPageId() == PAGE_RESULT; }));
  EXPECT_EQ(exporter.fields, (std::vector<std::int32_t>(shown.begin(), shown.end())));
  EXPECT_EQ(exporter.extraFlag, 0);

  // The next run opens on the stored choice.
  CWizardExport again(nullptr, {}, &exporter);
  ToFields(again);
  EXPECT_EQ(CheckedRows(Control<QListWidget>(&again, 1106)), shown);
}

TEST_F(FieldsPage, FirstRunOpensOnTitleMediaRatingReleaseDate) {
  CWizardExport sheet(nullptr, {}, &exporter);
  ToFields(sheet);
  EXPECT_EQ(CheckedRows(Control<QListWidget>(&sheet, 1106)),
            (std::vector<int>{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING, KFIELD_RELEASEDATE}));
}

}  // namespace
}  // namespace kestruneui::exportui::testing
