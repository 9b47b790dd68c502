#pragma once
// The client window's geometry as pure functions: where each view goes for a
// client size and state, how a splitter drag moves the pane widths, and one
// step of the bottom pane's height animation.
#include <QRect>

namespace kestruneui {

// Pane widths are parts per 100000 of the width between the splitters.
constexpr int kPaneWidthWhole = 100000;
// Bottom-pane heights: collapsed (browse bar) and expanded (import).
constexpr int kBottomPaneCollapsed = 50;
constexpr int kBottomPaneExpanded = 132;
constexpr int kBottomPaneStep = 15;  // pixels per animation tick
constexpr int kBottomPaneTickMs = 15;

struct PaneWidths {
  int left = 0;    // PaneWidth1
  int middle = 0;  // PaneWidth2
  friend bool operator==(const PaneWidths&, const PaneWidths&) = default;
};

// Both widths in [0, 100000] with a sum of at most 100000.
PaneWidths ClampPaneWidths(PaneWidths widths);

struct ClientLayoutInput {
  int width = 0;   // W
  int height = 0;  // Y
  int top = 0;     // T: the rebar's height
  int bottomPaneHeight = kBottomPaneCollapsed;  // H
  int splitter = 0;                             // S
  PaneWidths paneWidths;
  int viewType = 0;
  bool libraryOpen = false;
  bool pageOnly = false;  // see IsPageOnly
  bool cameraOn = false;
  int treeToolbarHeight = 0;
  int contentToolbarHeight = 0;
};

struct ClientLayout {
  int left = 0, middle = 0, right = 0;  // L, M, R
  QRect splitter1, splitter2;
  int previewWidth = 0, previewHeight = 0;  // Pw, Ph: the camera preview
  QRect bottomPane, itemExtra, copyMan, tree, tag, treeToolbar, list, html, contentToolbar;
};

ClientLayout ComputeClientLayout(const ClientLayoutInput& in);

// Only the start page of the library shows: category mode, the tree on the
// root or one of the two page nodes, and no search running.
bool IsPageOnly(int organizeMode, int selectedNode, bool searchMode);

// The widths after dragging the left or right splitter to client x.
PaneWidths DragLeftSplitter(int x, int width, int splitter, PaneWidths old);
PaneWidths DragRightSplitter(int x, int width, int splitter, PaneWidths old);

// One animation step of the bottom pane's height toward target.
int NextBottomPaneHeight(int current, int target);

}  // namespace kestruneui
