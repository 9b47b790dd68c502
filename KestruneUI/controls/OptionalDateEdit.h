#pragma once
// A date or time that may be "none": a check box beside a date (or time)
// edit; unchecked means no value. The grid's date cells and the panes use it
// where the platform's date picker had its "show none" style.
#include <QDateTime>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDateTimeEdit;

namespace kestruneui {

class OptionalDateEdit : public QWidget {
public:
  enum class Kind { Date, Time };
  explicit OptionalDateEdit(Kind kind, QWidget* parent = nullptr);

  bool IsNone() const;
  QDateTime Value() const;  // invalid when none
  void SetNone();
  void SetValue(const QDateTime& value);

  QCheckBox* CheckBox() const { return m_check; }
  QDateTimeEdit* Edit() const { return m_edit; }

  // Called when the user changes the value or its presence.
  std::function<void()> onChanged;

private:
  QCheckBox* m_check;
  QDateTimeEdit* m_edit;
};

}  // namespace kestruneui
