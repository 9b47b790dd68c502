#pragma once
// The shelf's quick-tagging dim: the unselected thumbnails fade in steps of
// 50 every 20 ms down to an alpha of 25, and back up to 255 at rest.
#include <QTimer>

#include <functional>

namespace kestruneui {

class CListDim {
public:
  // `alpha` is the cell the painting reads; `repaint` shows each step.
  CListDim(int& alpha, std::function<void()> repaint);

  void Dim();
  void Undim();
  // At rest at once: a reload or change ends a dim.
  void End();

private:
  void Start(int step);
  void Tick();

  int& m_alpha;
  std::function<void()> m_repaint;
  QTimer m_timer;
  int m_step = 0;
};

}  // namespace kestruneui
