#include "FirstPaintReport.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/diag.h"
#include "platform/process_clock.h"

namespace kestruneui {
namespace {

constexpr char kWatched[] = "kestruneFirstRowsWatched";

// Writes the line right after the watched paint has been done, then goes.
class PaintWatcher final : public QObject {
public:
  explicit PaintWatcher(QWidget* viewport) : QObject(viewport) {}

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !m_armed) {
      m_armed = true;
      QTimer::singleShot(0, this, [this] {
        plat::DebugPrint(u"First rows painted after %lld ms\n", plat::MillisecondsSinceProcessStart());
        deleteLater();
      });
    }
    return false;
  }

private:
  bool m_armed = false;
};

}  // namespace

void ReportFirstRowsPaint(QWidget* list, QWidget* viewport) {
  if (!list || !viewport || list->property(kWatched).toBool()) return;
  list->setProperty(kWatched, true);
  viewport->installEventFilter(new PaintWatcher(viewport));
  viewport->update();
}

}  // namespace kestruneui
