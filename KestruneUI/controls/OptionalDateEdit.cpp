/*
 * Pairs a check box with a date or time edit so that a value can be absent; user edits reach
 * onChanged through the widgets' signals, while SetNone and SetValue change the widgets silently.
 */
#include "OptionalDateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimeEdit>

namespace kestruneui {

OptionalDateEdit::OptionalDateEdit(Kind kind, QWidget* parent) : QWidget(parent), m_check(new QCheckBox(this)) {
  if (kind == Kind::Date) {
    m_edit = new QDateEdit(this);
    m_edit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  } else {
    m_edit = new QTimeEdit(this);
    m_edit->setDisplayFormat(QLocale().timeFormat(QLocale::LongFormat));
  }
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(m_check);
  layout->addWidget(m_edit, 1);
  setFocusProxy(m_edit);
  // Ticking or clearing the box counts as a change of its own, even when the date stays the same.
  QObject::connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
    m_edit->setEnabled(on);
    if (onChanged) onChanged();
  });
  QObject::connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
    if (onChanged) onChanged();
  });
}

bool OptionalDateEdit::IsNone() const { return !m_check->isChecked(); }

QDateTime OptionalDateEdit::Value() const { return IsNone() ? QDateTime() : m_edit->dateTime(); }

void OptionalDateEdit::SetNone() {
  // Blocking the signal keeps onChanged quiet but also skips the toggled handler, so the edit is
  // disabled by hand below.
  const QSignalBlocker blockCheck(m_check);
  m_check->setChecked(false);
  m_edit->setEnabled(false);
}

void OptionalDateEdit::SetValue(const QDateTime& value) {
  // Both widgets are blocked, so a value set by code does not come back as a user change.
  const QSignalBlocker blockCheck(m_check), blockEdit(m_edit);
  m_check->setChecked(true);
  m_edit->setEnabled(true);
  m_edit->setDateTime(value);
}

}  // namespace kestruneui
