#pragma once
// The client window: lays out the views that the control pool made for it,
// lets the user drag the two splitters, animates the bottom pane's height,
// switches the left and right views and reflects the tree's and the list's
// notifications back to them. Commands it does not handle bubble on to the
// frame.
#include <QPointer>

#include "ClientCamera.h"
#include "ClientLayout.h"
#include "KestruneClient.h"
#include "platform/ui/message.h"

namespace kestruneui {

// Command ids the client handles.
constexpr UINT ID_ORGANIZE_CATEGORY = 40016;
constexpr UINT ID_ORGANIZE_TAG = 40017;
constexpr UINT ID_ORGANIZE_STATUS = 40018;
constexpr UINT ID_CONTENT_DETAIL = 40084;
constexpr UINT ID_CONTENT_GALLERY = 40085;
constexpr UINT ID_CONTENT_ITEMEXTRA = 40087;
constexpr UINT ID_CONTENT_COPIES = 40088;
constexpr UINT ID_BARCODE_CAMERA = 40244;

constexpr UINT_PTR TIMERID_PANEANIMATION = 1;

class CClientWindow final : public plat::MessageWindow<QWidget> {
public:
  CClientWindow(QWidget* parent, ClientServices& services);

  // Creates the controls through the pool and sends them their set-up messages.
  void OnCreate();
  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  enum class Drag { None, Left, Right };

  HWND MakeControl(CtlKind kind, UINT id);
  void OnSize(int cx, int cy);
  void Layout();
  void OnToggleBottomPane();
  void OnAnimationTick();
  void OnSwitchLeftView();
  void OnOrganize(UINT command);
  void OnContentView(UINT command);
  void OnBarcodeCamera();
  bool ReflectNotify(WPARAM wParam, LPARAM lParam, LRESULT& result);
  static void Show(HWND window, bool show);

  ClientServices& m_services;
  int m_targetHeight = kBottomPaneCollapsed;
  int m_height = kBottomPaneCollapsed;  // H
  int m_top = 0;                        // T
  int m_splitter = 0;                   // S
  bool m_searchMode = false;
  Drag m_drag = Drag::None;
  ClientLayout m_layout;
  CClientCamera m_camera;

  QPointer<QWidget> m_bottomPane, m_rebar, m_tree, m_treeToolbar, m_contentToolbar, m_list, m_tag, m_html,
      m_itemExtra, m_copyMan;
};

}  // namespace kestruneui
