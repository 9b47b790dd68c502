#pragma once
// The bar the frame shows over its views while the library's connection is
// lost: what happened, the server's name and a button that tries again at
// once. It watches the published layer on a timer (the layer tries again by
// itself, off this thread) and tells the frame when the connection went and
// when it came back.
#include <QFrame>
#include <QTimer>

#include <functional>

#include "IKestruneDataLayer.h"

class QLabel;
class QPushButton;

namespace kestrunefrm {

class CConnectionBar : public QFrame {
public:
  // `changed` gets true when the connection was lost, false when it is back.
  CConnectionBar(QWidget* parent, IKestruneDataLayer* layer, HMODULE resources, std::function<void(bool)> changed);

  bool Lost() const { return m_lost; }

private:
  void Poll();

  IKestruneDataLayer* m_layer;
  HMODULE m_resources;
  std::function<void(bool)> m_changed;
  QLabel* m_text;
  QPushButton* m_retry;
  QTimer m_poll;
  bool m_lost = false;
};

}  // namespace kestrunefrm
