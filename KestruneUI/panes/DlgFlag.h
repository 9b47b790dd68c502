#pragma once
// The status flag dialog: the status (or a custom status text), its target
// and dates, and the notes of the items selected in the item list; and the
// same class applying a fixed status to the selection without a window.
#include <QString>

#include <cstdint>
#include <vector>

#include "IKestruneDlgPool.h"
#include "IKestruneRecordHelper.h"
#include "ITimeUtil.h"
#include "PaneDialog.h"
#include "QuorPtr.h"
#include "KestruneRes/ResourceIds.h"

class QComboBox;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace kestruneui {
class CMiniHtmlCtrl;
class OptionalDateEdit;
}  // namespace kestruneui

namespace kestruneui::panes {

class CPickOrTypeCombo;

enum : int {
  IDC_FLAG_STATUS = 1026,
  IDC_FLAG_BEGIN = 1028,
  IDC_FLAG_COUNT = 1029,  // the edit and its up-down (1030) are one spin box
  IDC_FLAG_UNIT = 1031,
  IDC_FLAG_END = 1032,
  IDC_FLAG_ENDBYDATE = 1033,
  IDC_FLAG_ENDBYPERIOD = 1034,
  IDC_FLAG_TARGET = 1035,
  IDC_FLAG_PREVIEW = 1038,
  IDC_FLAG_TARGETLABEL = 1039,
  IDC_FLAG_NOTES = 1011,
};

class CDlgFlag : public CPaneDialog {
public:
  explicit CDlgFlag(QWidget* parent);

  // What the controls say: status index 0 to 7 or -1 (then the custom text
  // counts), dates as OLE dates (0 for none).
  struct Values {
    int status = -1;
    double begin = 0;
    double end = 0;
    QString custom;
    QString target;
  };

  void OnInitDialog();
  // Sets status p (0 to 7; -1 removes the flag) on every selected item with a
  // change line in its notes. False when nothing could be written.
  bool ApplyFlag(int p);
  Values ReadValues() const;
  void UpdateControls();
  void ShowHint(int id);
  void LoadSelection();

protected:
  void OnCommand(int id) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool Save();
  // The status text of the values for the preview; empty when there is none.
  QString StatusText(const Values& values) const;
  void NotifyList();

  quor::RootPtr<IKestruneRecordHelper> m_helper;
  quor::RootPtr<ITimeUtil> m_timeUtil;
  QStringList m_hints;
  std::vector<std::int64_t> m_selection;
  bool m_notesEdited = false;

  CPickOrTypeCombo* m_status;
  QWidget* m_targetLabel;
  CPickOrTypeCombo* m_target;
  OptionalDateEdit* m_begin;
  QRadioButton* m_endByDate;
  OptionalDateEdit* m_end;
  QRadioButton* m_endByPeriod;
  QSpinBox* m_count;
  QComboBox* m_unit;
  QPlainTextEdit* m_notes;
  CMiniHtmlCtrl* m_preview;
};

}  // namespace kestruneui::panes
