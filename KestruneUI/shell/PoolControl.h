#pragma once
// The objects the control pool owns: one per control kind and id. Each makes
// its window, or takes over an existing one, and keeps it as a guarded
// pointer, so the pool sees when a window was destroyed under it.
#include <QPointer>
#include <QWidget>

#include "IKestruneCtlPool.h"
#include "platform/ui/message.h"

namespace kestruneui {

struct ControlClass;

// What the pool writes into the controls of kinds 1-8, 11 and 12.
struct CCtlShared {
  IKestruneCtlPool* m_pool = nullptr;
  CtlKind m_kind = 0;
  int m_value = 0;          // AttachControl's value; CreateControl keeps the control's own
  HWND m_sheetParent = nullptr;  // kinds 11 and 12: the sheet's parent window
};

class CPoolControl : public plat::MessageHandler {
public:
  CPoolControl() = default;
  CPoolControl(const CPoolControl&) = delete;
  CPoolControl& operator=(const CPoolControl&) = delete;
  // Destroys a window it made; a window it took over is given back.
  virtual ~CPoolControl();

  // Makes the window as a child of parent with the row's style under the id.
  void Create(HWND parent, UINT id, const ControlClass& row);
  // Takes over an existing widget: messages to it reach this control's map.
  void Attach(HWND existing);

  HWND Window() const { return m_window.data(); }
  bool IsWindow() const { return !m_window.isNull(); }

  CCtlShared m_shared;

  // The map of a taken-over widget; by default it handles nothing.
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  // The control's own window; null when it cannot be made.
  virtual QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) = 0;

private:
  QPointer<QWidget> m_window;
  bool m_attached = false;
};

// A control whose window a view's own maker makes, for views that are their
// window: the row {kind, class, style, &MakeControl<CMadeWindowControl<&MakeView>>}
// plugs QWidget* MakeView(QWidget* parent) into the pool.
template <QWidget* (*MakeWindow)(QWidget* parent)>
class CMadeWindowControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT, const ControlClass&) override { return MakeWindow(parent); }
};

}  // namespace kestruneui
