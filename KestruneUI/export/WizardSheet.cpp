#include "WizardSheet.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kestruneui::exportui {

CWizardPage::CWizardPage(CWizardSheet* sheet) : QWidget(sheet), m_sheet(sheet) {}

CWizardSheet::CWizardSheet(QWidget* parent, Route route) : QDialog(parent), m_route(std::move(route)) {
  m_stack = new QStackedWidget(this);
  auto* buttons = new QDialogButtonBox(this);
  m_back = buttons->addButton(tr("< &Back"), QDialogButtonBox::ActionRole);
  m_next = buttons->addButton(tr("&Next >"), QDialogButtonBox::ActionRole);
  m_finish = buttons->addButton(tr("&Finish"), QDialogButtonBox::AcceptRole);
  m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
  for (QPushButton* button : {m_back, m_next, m_finish, m_cancel}) button->setAutoDefault(false);
  m_next->setDefault(true);
  connect(m_back, &QPushButton::clicked, this, &CWizardSheet::PressBack);
  connect(m_next, &QPushButton::clicked, this, &CWizardSheet::PressNext);
  connect(m_finish, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_cancel, &QPushButton::clicked, this, &CWizardSheet::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_stack, 1);
  layout->addWidget(buttons);
}

void CWizardSheet::AddPage(int id, CWizardPage* page) {
  m_pages[id] = page;
  m_stack->addWidget(page);
  if (m_current == 0) ShowPage(id);
}

CWizardPage* CWizardSheet::Page(int id) const {
  const auto found = m_pages.find(id);
  return found != m_pages.end() ? found->second : nullptr;
}

void CWizardSheet::SetButtons(unsigned flags) {
  m_back->setEnabled(flags & WIZB_BACK);
  m_next->setEnabled(flags & WIZB_NEXT);
  m_finish->setVisible(flags & WIZB_FINISH);
  m_next->setVisible(!(flags & WIZB_FINISH));
}

void CWizardSheet::EnableCancel(bool enable) { m_cancel->setEnabled(enable); }

void CWizardSheet::ShowPage(int id) {
  CWizardPage* page = Page(id);
  if (page == nullptr) return;
  m_current = id;
  if (!page->m_made) {
    page->m_made = true;
    page->OnCreate();
  }
  m_stack->setCurrentWidget(page);
  page->OnActivate();
}

void CWizardSheet::PressNext() { Step(true); }

void CWizardSheet::PressBack() { Step(false); }

// The route is asked again after the page is left: leaving stores the
// page's choices, which may change the way on.
void CWizardSheet::Step(bool forward) {
  CWizardPage* page = Page(m_current);
  if (page == nullptr || m_route(m_current, forward) == 0) return;
  if (forward && !page->OnNext()) return;
  page->OnLeave();
  ShowPage(m_route(m_current, forward));
}

void CWizardSheet::DeletePages() {
  for (auto& [id, page] : m_pages) delete page;
  m_pages.clear();
  m_current = 0;
}

void CWizardSheet::reject() {
  if (m_busy || !m_cancel->isEnabled()) return;
  QDialog::reject();
}

void CWizardSheet::closeEvent(QCloseEvent* event) {
  if (m_busy) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace kestruneui::exportui
