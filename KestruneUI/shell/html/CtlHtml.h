#pragma once
// CCtlHtml: the content view of the library window, showing the pages the
// data service renders (selected items, import results, start and play
// pages). CPopupHtml: a top-level browser window for an item's page and for
// the windows pages open.
#include <QWebEngineView>

#include <cstdint>

#include "platform/ui/message.h"

namespace kestruneui {

class CPopupHtml;

class CCtlHtml : public plat::MessageWindow<QWebEngineView> {
public:
  // Shows the empty page first. The view gets its page, and the web engine
  // starts, when the event loop next runs; call page() only after PageMade.
  explicit CCtlHtml(QWidget* parent = nullptr);

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  bool PageMade() const { return m_pageMade; }

  // The rectangle of a popup that the view's page opens.
  QRect PopupRect() const;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Makes the view's page (once) and loads the address waiting for it.
  void MakePage();
  // Loads `url`, or keeps it for the page still to be made.
  void ShowPage(const QUrl& url);
  void OnTimer(UINT_PTR id);
  void SetViewMode();
  // Runs the page's switch to the current DetailMode; false for a mode
  // without one.
  bool SwitchPage();
  void OpenItemWindow(std::int64_t recordId);
  // Puts the keyboard into the first field of the item's page, now or
  // once its page is there.
  void StartEditing();
  // The main frame window (taken at UWM_HTML_INIT); null before.
  QWidget* m_frameWindow = nullptr;
  int* m_detailMode = nullptr;
  int* m_edition = nullptr;
  bool m_switchAfterLoad = false;  // a mode switch came while a page was loading
  bool m_pageMade = false;
  std::int64_t m_startEditing = 0;  // the item the user started editing, until its page takes the keyboard
  QUrl m_pending;  // the address to show once the page is made
};

class CPopupHtml : public plat::MessageWindow<QWebEngineView> {
public:
  // A top-level window at `rect` (clamped to the screen), shown without
  // activation; it deletes itself when closed, and when the window of
  // `opener` goes. Its first page comes from its opener (the item's page, or
  // the address a page opened).
  CPopupHtml(const QRect& rect, QWidget* opener);

  // UWM_POPUP_INIT: the title "Kestrune" and the window icon.
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  // The rectangle of a popup that this popup's page opens.
  QRect PopupRect() const;

private:
  // Applies a page's move or resize: clamped to the screen, not activated.
  void MoveTo(const QRect& geometry);
  QString m_titleSuffix;
};

// The window for a popup that the page of `requester` (the view or a popup)
// opens, made and initialised; null for any other requester.
CPopupHtml* OpenPopupFor(QWidget* requester);

// Made by the control pool for kind CTLKIND_HTML, id IDC_HTML.
QWidget* MakeCtlHtml(QWidget* parent);

}  // namespace kestruneui
