#pragma once
// The client's barcode camera: while it is on it grabs a frame every 100 ms,
// puts each code it reads into the search edit (whose text change starts
// the library search) with a beep, takes the next code 2 seconds later, and
// shows the preview box below the left view, where a right click opens the
// camera menu.
#include <QFont>
#include <QRect>
#include <QTimer>

#include <memory>

#include "BarcodeCamera.h"

class QPainter;
class QWidget;

namespace kestruneui {

class CClientCamera {
public:
  static constexpr int kGrabMs = 100;
  static constexpr int kRearmMs = 2000;

  // `owner` is the window that shows the box and owns the camera menu.
  CClientCamera(QWidget* owner, std::unique_ptr<CBarcodeCamera> camera);
  CClientCamera(const CClientCamera&) = delete;
  CClientCamera& operator=(const CClientCamera&) = delete;

  bool IsOn() const { return m_on; }
  // Empties the search edit, then starts capture and scanning, or stops
  // them and the webcam. The owner marks its button and lays out.
  void Switch(bool on);
  // The preview box in the owner's coordinates; its size is the preview's.
  void SetBox(const QRect& box);
  const QRect& Box() const { return m_box; }
  // The box while the camera is on: the frame, or why there is none.
  void Paint(QPainter& painter) const;
  // The camera menu for a right click inside the box while the camera is on;
  // false (nothing done) otherwise.
  bool RightClick(QPoint at);
  CBarcodeCamera& Camera() { return *m_camera; }

private:
  void OnGrab();
  void OnRearm();

  QWidget* m_owner;
  std::unique_ptr<CBarcodeCamera> m_camera;
  HMODULE m_resources = nullptr;
  QFont m_font;  // the menu font
  QRect m_box;
  bool m_on = false;
  QTimer m_grab;
  QTimer m_rearm;
};

}  // namespace kestruneui
