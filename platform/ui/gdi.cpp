/*
 * Keeps one white brush, built on first use, which callers must not delete.
 */
#include "platform/ui/gdi.h"

#include <QBrush>

HBRUSH GetStockBrush(int id) {
  static QBrush white(Qt::white);
  return id == WHITE_BRUSH ? &white : nullptr;
}
