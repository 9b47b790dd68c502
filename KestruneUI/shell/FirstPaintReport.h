#pragma once
// The start-up mark: when an item list first paints rows, one debug line
// gives the time since the process started ("First rows painted after N ms").
// Start-up measurements wait for it.
class QWidget;

namespace kestruneui {

// Watches the viewport's next paint for `list`; does nothing once the line
// was written for that list.
void ReportFirstRowsPaint(QWidget* list, QWidget* viewport);

}  // namespace kestruneui
