#pragma once
// IDD_ADDCHANGECOPY: adds a copy to an item or changes one, writing it itself
// when the user confirms. Shows the item's title and its picture.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <set>

#include "PaneDialog.h"
#include "KestruneRes/ResourceIds.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class IKestruneDataWorker;

namespace kestruneui::panes {

enum : int {
  IDD_ADDCHANGECOPY = 194,
  IDC_COPY_CAPTION = 1038,
  IDC_COPY_TITLE = 1066,
  IDC_COPY_NUMBER = 1067,  // the edit and its up-down (1068) are one spin box
  IDC_COPY_DESCRIPTION = 1069,
  IDC_COPY_NOTES = 1011,
  IDC_COPY_STATUS = 1070,
  IDC_COPY_PICTURE = 1071,
};

// The item picture at the control's width over the button colour, cut at the
// bottom edge.
class CCopyPicture : public QWidget {
public:
  explicit CCopyPicture(QWidget* parent) : QWidget(parent) {}
  void SetImage(QImage image);
  const QImage& Image() const { return m_image; }

protected:
  void paintEvent(QPaintEvent*) override;

private:
  QImage m_image;
};

class CDlgAddChangeCopy : public CPaneDialog {
public:
  enum Mode { MODE_ADD = 0, MODE_CHANGE = 1 };
  // copy: the item id and the copy number (not used when adding).
  CDlgAddChangeCopy(QWidget* parent, Mode mode, const std::int64_t copy[2]);

  void OnInitDialog();
  void UpdateButtons();

protected:
  void OnCommand(int id) override;

private:
  void ReadCopies(IKestruneDataWorker* worker);
  void ReadPicture(IKestruneDataWorker* worker);
  bool Write();

  Mode m_mode;
  std::int64_t m_itemId;
  std::int64_t m_copyNumber;
  std::set<std::int64_t> m_takenNumbers;  // numbers of the item's other copies
  QLabel* m_title;
  QSpinBox* m_number;
  QLineEdit* m_description;
  QLineEdit* m_notes;
  QComboBox* m_status;
  CCopyPicture* m_picture;
};

}  // namespace kestruneui::panes
