#pragma once
// The base of the sheets beside the item list (copy manager, item extras):
// a message window whose loader thread reads the selected items. Each
// selection change starts a new generation and polls every 150 ms until the
// previous run has ended, then starts the loader once for the latest
// selection; the loader posts WM_TIMER (TIMERID_SHEET_LOADED, its generation)
// and only the completion of the latest generation is taken, so an older
// item's data never shows under a newer selection.
#include <QPushButton>
#include <QWidget>

#include <cstdint>

#include "IKestruneCtlPool.h"
#include "IKestruneDataLayer.h"
#include "platform/ui/message.h"
#include "platform/ui/timers.h"

namespace kestruneui::panes {

constexpr UINT_PTR TIMERID_SHEET_LOADED = 100;
constexpr UINT_PTR TIMERID_SHEET_RESTART = 101;

// Loader: a CStdThreadImpl with the members m_target and m_generation, made
// from the data layer.
template <class Loader>
class CSheetPane : public plat::MessageWindow<QWidget> {
public:
  // pool: where the pool writes its own pointer for the control of this pane.
  CSheetPane(QWidget* parent, IKestruneCtlPool* const* pool, IKestruneDataLayer* layer)
      : MessageWindow(parent), m_layer(layer), m_loader(layer), m_poolSlot(pool) {
    m_loader.m_target = this;
  }
  ~CSheetPane() override { m_loader.Stop(); }

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    result = 0;
    switch (message) {
      case UWM_SHEET_INIT:
        m_pool = m_poolSlot ? *m_poolSlot : nullptr;
        // As on a page of a dialog, Enter presses the focused button (Qt's
        // buttons outside a dialog take only Space).
        for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
        return true;
      case UWM_SHEET_REFRESH:
        OnSelectionChanged();
        return true;
      case WM_TIMER:
        // A completion of an older selection is dropped. The current one was
        // posted as the loader's last step: once its thread is joined, the
        // results are ours until the next start.
        if (wParam == TIMERID_SHEET_LOADED && static_cast<std::uint64_t>(lParam) == m_generation) {
          m_loader.Stop();
          OnLoaded();
        }
        if (wParam == TIMERID_SHEET_RESTART) OnRestartTick();
        return true;
      default:
        return false;
    }
  }

  virtual void OnSelectionChanged() = 0;

protected:
  // Takes the results of the latest load.
  virtual void OnLoaded() = 0;
  // Gives the stopped loader the selection of the next run.
  virtual void HandOver(Loader& loader) = 0;

  // Forgets the loads started so far and starts polling for the next one.
  void RestartLoading() {
    KillTimer(this, TIMERID_SHEET_RESTART);
    ++m_generation;
    SetTimer(this, TIMERID_SHEET_RESTART, 150);
  }

  IKestruneCtlPool* m_pool = nullptr;
  IKestruneDataLayer* m_layer;
  Loader m_loader;

private:
  void OnRestartTick() {
    if (m_loader.HasHandle() && m_loader.ExitCode() == STILL_ACTIVE) return;
    KillTimer(this, TIMERID_SHEET_RESTART);
    m_loader.Stop();
    HandOver(m_loader);
    m_loader.m_generation = m_generation;
    m_loader.Start();
  }

  IKestruneCtlPool* const* m_poolSlot;
  std::uint64_t m_generation = 0;
};

}  // namespace kestruneui::panes
