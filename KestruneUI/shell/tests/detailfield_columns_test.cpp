// The detail-field dialog and the item list read a column set the same way:
// OK on the shipped default set stores a pair from which the list builds the
// columns it showed before.
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "panes/DlgDetailField.h"
#include "IKestruneInfo.h"
#include "shell/ListColumns.h"
#include "QuorCom.h"

namespace kestruneui {
namespace {

// Copies the option's ints into a vector of its own, so a set read before the dialog runs can
// still be compared after OK has stored a new one. A failed call or a null buffer gives an empty
// vector.
std::vector<int> Ints(IKestruneInfo* info, InfoBufferOption id) {
  void* data = nullptr;
  int count = 0;
  if (FAILED(info->GetBuffer(id, &data, &count)) || !data) return {};
  return std::vector<int>(static_cast<int*>(data), static_cast<int*>(data) + count);
}

TEST(DetailFieldDialog, OkOnTheShippedDefaultKeepsTheListsColumns) {
  QTemporaryDir root;
  // The variables are set before the settings object is created, so that paths taken from them lie
  // in the temporary folder.
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    setenv(variable, root.path().toLocal8Bit().constData(), 1);
  ASSERT_EQ(QuorLoadResource(u"KestruneRes"), S_OK);
  IKestruneInfo* info = nullptr;
  ASSERT_EQ(QuorCreate(u"KestruneCfg", u"IKestruneInfo", &info), S_OK);
  int* mode = nullptr;
  ASSERT_EQ(info->GetIntPtr(InfoIntOption::OrganizeMode, &mode), S_OK);
  *mode = 2;
  const std::vector<int> ids = Ints(info, InfoBufferOption::TagModeDVFieldSet);
  const std::vector<int> orders = Ints(info, InfoBufferOption::TagModeDVFieldSetOrder);
  ASSERT_EQ(ids, (std::vector<int>{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RATING, KFIELD_RELEASEDATE}));
  // Taken before the dialog runs. The ids hold Rating at index 2 and Release date at index 3,
  // while the list shows Release date first, so the stored order visits 3 before 2.
  const std::vector<FieldId> shown = ListColumnsInDisplayOrder(ids, orders);
  {
    panes::CDlgDetailField dialog(nullptr);
    dialog.OnInitDialog();
    dialog.Button(IDOK)->click();
  }
  const std::vector<int> savedIds = Ints(info, InfoBufferOption::TagModeDVFieldSet);
  // OK rewrites the ids in display order, so they differ from those read above; what has to stay
  // equal is the column list built from ids and orders together.
  EXPECT_EQ(savedIds, (std::vector<int>{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_RATING}));
  EXPECT_EQ(ListColumnsInDisplayOrder(savedIds, Ints(info, InfoBufferOption::TagModeDVFieldSetOrder)), shown);
  EXPECT_EQ(shown, (std::vector<FieldId>{KFIELD_TITLE, KFIELD_MEDIA, KFIELD_RELEASEDATE, KFIELD_RATING}));
  info->Release();
}

}  // namespace
}  // namespace kestruneui
