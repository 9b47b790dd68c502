#pragma once
// Drags between the library views: the item list and the category tree start
// them, the tree and the tag cloud take drops. What travels is one private
// 24-byte block, CtlDragData, under a MIME type of our own; a drop counts only
// while this process has exactly that drag in flight from the pool's own view.
#include <QByteArray>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "IKestruneCtlPool.h"

class QDrag;
class QMimeData;

namespace kestruneui {

inline constexpr char kCtlDragMimeType[] = "application/x-kestrune-ctldragdata";

// The drag block and its source kinds live with the pool's messages.
using ::CTLDRAG_FROM_LIST;
using ::CTLDRAG_FROM_TREE;
using ::CtlDragData;

QByteArray EncodeCtlDragData(const CtlDragData& data);
// Nothing unless the bytes are exactly one block.
std::optional<CtlDragData> DecodeCtlDragData(const QByteArray& bytes);

// Runs a drag; the program's is QDrag::exec(Qt::MoveAction). Tests put in one
// that drops on a widget of theirs while the drag is in flight.
using CtlDragExec = std::function<Qt::DropAction(QDrag& drag)>;
// Answers the runner it replaced; an empty runner restores the program's.
CtlDragExec SetCtlDragExec(CtlDragExec exec);

// Starts a move drag of the block from the source widget, with the picture
// (when given) under the cursor at hotSpot. The drag is in flight until the
// runner returns.
void StartCtlDrag(QWidget* source, const CtlDragData& data, const QPixmap& picture = {}, QPoint hotSpot = {});

// The block of a drop that counts: the mime data carries our type with the
// exact payload of the drag this process has in flight, its sourceKind is
// known, and the widget that started it is the pool's control of that kind
// under the block's sourceWindow id. Nothing for anything else (text from
// other programs, stale or forged blocks).
std::optional<CtlDragData> AcceptedCtlDrop(const QMimeData* mime, IKestruneCtlPool* pool);
// True when the mime data carries our type at all (drag-enter filtering).
bool HasCtlDragType(const QMimeData* mime);

// The effect of a drag over a target: none when the target did not accept
// the data; Ctrl+Shift wants a link, Ctrl a copy, Shift a move, and a wanted
// effect the source does not allow gives none; without keys the first the
// source allows of copy, move, link.
Qt::DropAction CtlDropEffect(bool accepted, Qt::KeyboardModifiers keys, Qt::DropActions allowed);

}  // namespace kestruneui
