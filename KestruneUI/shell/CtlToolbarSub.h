#pragma once
// The small pane toolbars: the tree toolbar below the left view (organise
// mode and barcode camera, texts as tooltips) and the content toolbar at the
// foot of the right pane (page, gallery, extras and, in the library edition,
// copies). They handle no commands: their buttons' commands bubble to the
// client, their parent.
#include <QWidget>

namespace kestruneui {

QWidget* MakeCtlToolbarTree(QWidget* parent);
QWidget* MakeCtlToolbarContent(QWidget* parent);

}  // namespace kestruneui
