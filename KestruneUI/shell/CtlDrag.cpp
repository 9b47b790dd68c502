/*
 * Packs a drag's description into bytes, runs the drag and judges whether a drop belongs to it.
 * StartCtlDrag records payload and source in one process-wide DragInFlight before it calls the
 * runner and clears it afterwards, so AcceptedCtlDrop can accept only what arrives while the
 * runner is still running. AnswerCtlDragOver turns a target's verdict into the event's drop action
 * by way of CtlDropEffect.
 */
#include "CtlDrag.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QtEndian>

namespace kestruneui {
namespace {

// The one drag of this process that is in flight.
struct DragInFlight {
  bool active = false;
  QByteArray payload;
  QPointer<QWidget> source;
};
DragInFlight& InFlight() {
  static DragInFlight drag;
  return drag;
}

Qt::DropAction ExecMoveDrag(QDrag& drag) { return drag.exec(Qt::MoveAction); }

CtlDragExec& DragRunner() {
  static CtlDragExec runner = &ExecMoveDrag;
  return runner;
}

CtlKind PoolKindOf(std::int32_t sourceKind) {
  switch (sourceKind) {
    case CTLDRAG_FROM_TREE: return CTLKIND_TREE;
    case CTLDRAG_FROM_LIST: return CTLKIND_LIST;
    default: return 0;
  }
}

}  // namespace

QByteArray EncodeCtlDragData(const CtlDragData& data) {
  QByteArray bytes(sizeof(CtlDragData), '\0');
  char* out = bytes.data();
  // Each field goes in little-endian at a fixed offset (0, 4, 8, 16), so the bytes do not depend
  // on the machine's byte order; DecodeCtlDragData must use the same offsets.
  qToLittleEndian(data.sourceKind, out);
  qToLittleEndian(data.reserved, out + 4);
  qToLittleEndian(data.treeItem, out + 8);
  qToLittleEndian(data.sourceWindow, out + 16);
  return bytes;
}

std::optional<CtlDragData> DecodeCtlDragData(const QByteArray& bytes) {
  if (bytes.size() != static_cast<qsizetype>(sizeof(CtlDragData))) return std::nullopt;
  const char* in = bytes.constData();
  CtlDragData data;
  data.sourceKind = qFromLittleEndian<std::int32_t>(in);
  data.reserved = qFromLittleEndian<std::int32_t>(in + 4);
  data.treeItem = qFromLittleEndian<std::int64_t>(in + 8);
  data.sourceWindow = qFromLittleEndian<std::int64_t>(in + 16);
  return data;
}

CtlDragExec SetCtlDragExec(CtlDragExec exec) {
  CtlDragExec previous = std::move(DragRunner());
  // The stored runner is never empty, so StartCtlDrag can call it without a test.
  DragRunner() = exec ? std::move(exec) : CtlDragExec(&ExecMoveDrag);
  return previous;
}

void StartCtlDrag(QWidget* source, const CtlDragData& data, const QPixmap& picture, QPoint hotSpot) {
  if (!source || InFlight().active) return;
  const QByteArray payload = EncodeCtlDragData(data);
  auto* drag = new QDrag(source);
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kCtlDragMimeType), payload);
  drag->setMimeData(mime);
  if (!picture.isNull()) {
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot);
  }
  // The runner may spin a nested event loop in which the source, and the QDrag it owns, is
  // destroyed; the guard then turns null and deleteLater is skipped.
  const QPointer<QDrag> guard(drag);
  InFlight() = {true, payload, source};
  DragRunner()(*drag);
  InFlight() = {};
  if (guard) guard->deleteLater();
}

bool HasCtlDragType(const QMimeData* mime) {
  return mime && mime->hasFormat(QString::fromLatin1(kCtlDragMimeType));
}

std::optional<CtlDragData> AcceptedCtlDrop(const QMimeData* mime, IKestruneCtlPool* pool) {
  const DragInFlight& drag = InFlight();
  if (!HasCtlDragType(mime) || !drag.active || !drag.source || !pool) return std::nullopt;
  const QByteArray payload = mime->data(QString::fromLatin1(kCtlDragMimeType));
  if (payload != drag.payload) return std::nullopt;
  const std::optional<CtlDragData> data = DecodeCtlDragData(payload);
  if (!data) return std::nullopt;
  const CtlKind kind = PoolKindOf(data->sourceKind);
  // The range test comes before the cast to UINT, which would otherwise cut 0x100000001 down to
  // control id 1.
  if (kind == 0 || data->sourceWindow < 0 || data->sourceWindow > 0xFFFFFFFF) return std::nullopt;
  HWND window = nullptr;
  if (FAILED(pool->GetControlWindow(kind, static_cast<UINT>(data->sourceWindow), &window)) ||
      window != drag.source.data())
    return std::nullopt;
  return data;
}

Qt::DropAction CtlDropEffect(bool accepted, Qt::KeyboardModifiers keys, Qt::DropActions allowed) {
  if (!accepted) return Qt::IgnoreAction;
  const bool ctrl = keys.testFlag(Qt::ControlModifier);
  const bool shift = keys.testFlag(Qt::ShiftModifier);
  // With move and link allowed and no keys held the answer is move; Ctrl alone would ask for a
  // copy and get none.
  if (!ctrl && !shift) {
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
      if (allowed.testFlag(action)) return action;
    return Qt::IgnoreAction;
  }
  const Qt::DropAction wanted = ctrl && shift ? Qt::LinkAction : ctrl ? Qt::CopyAction : Qt::MoveAction;
  return allowed.testFlag(wanted) ? wanted : Qt::IgnoreAction;
}

Qt::DropAction AnswerCtlDragOver(QDragMoveEvent& drag, bool accepted) {
  const Qt::DropAction effect = CtlDropEffect(accepted, drag.modifiers(), drag.possibleActions());
  drag.setDropAction(effect);
  // A drag-enter stays accepted even when the keys held give no effect, because Qt sends no move
  // events to a widget that ignored the enter, and the user may still change keys.
  if (effect == Qt::IgnoreAction && drag.type() != QEvent::DragEnter)
    drag.ignore();
  else
    drag.setAccepted(accepted);
  return effect;
}

}  // namespace kestruneui
