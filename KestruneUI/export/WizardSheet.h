#pragma once
// A wizard of stacked pages with Back, Next, Finish and Cancel. The route
// from page to page comes from one function of the current page and the
// direction, never from the history of pages shown, so Back can skip pages
// or start over. While the sheet is busy Escape and the close box are
// refused.
#include <QDialog>

#include <functional>
#include <map>

class QPushButton;
class QStackedWidget;

namespace kestruneui::exportui {

enum WizardButtons : unsigned { WIZB_BACK = 1, WIZB_NEXT = 2, WIZB_FINISH = 4 };

class CWizardSheet;

// A page: its widgets are made when it is first shown, so a page never shown
// keeps its start state.
class CWizardPage : public QWidget {
public:
  explicit CWizardPage(CWizardSheet* sheet);

protected:
  friend class CWizardSheet;
  virtual void OnCreate() {}
  // The page has become the current one.
  virtual void OnActivate() {}
  // Next was pressed on this page; false keeps the wizard on it.
  virtual bool OnNext() { return true; }
  // The page is left in either direction.
  virtual void OnLeave() {}
  CWizardSheet* Sheet() const { return m_sheet; }

private:
  CWizardSheet* m_sheet;
  bool m_made = false;
};

class CWizardSheet : public QDialog {
public:
  using Route = std::function<int(int page, bool forward)>;

  CWizardSheet(QWidget* parent, Route route);

  // Adds the page under its id; the first page added is shown first.
  void AddPage(int id, CWizardPage* page);
  int CurrentPageId() const { return m_current; }
  CWizardPage* Page(int id) const;

  void SetButtons(unsigned flags);
  void EnableCancel(bool enable);
  // While busy, Escape and the close box do nothing.
  void SetBusy(bool busy) { m_busy = busy; }
  bool IsBusy() const { return m_busy; }

  // What the buttons do; callable by a page.
  void PressNext();
  void PressBack();
  // Shows the page without asking the current one (a page's own jump).
  void ShowPage(int id);

  QPushButton* BackButton() const { return m_back; }
  QPushButton* NextButton() const { return m_next; }
  QPushButton* FinishButton() const { return m_finish; }
  QPushButton* CancelButton() const { return m_cancel; }

  void reject() override;

protected:
  // Deletes the pages now; a derived sheet whose members the pages read
  // calls it from its destructor.
  void DeletePages();

public:

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void Step(bool forward);
  Route m_route;
  std::map<int, CWizardPage*> m_pages;
  QStackedWidget* m_stack;
  QPushButton* m_back;
  QPushButton* m_next;
  QPushButton* m_finish;
  QPushButton* m_cancel;
  int m_current = 0;
  bool m_busy = false;
};

}  // namespace kestruneui::exportui
