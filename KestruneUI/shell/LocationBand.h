#pragma once
// The location band in the frame's caption: a root button with the organise
// mode's icon, then one button per node on the path from the tree's root to
// the selected node (or one button with the selected tags). A click selects
// the node; a button's arrow opens the picker of sibling choices.
#include <QString>
#include <QWidget>

#include <vector>

#include "platform/ui/messages.h"

namespace kestruneui {

constexpr UINT ID_LOCATION_ROOT = 0xFF01;

// What the band shows: read from the tree and tag controllers.
struct LocationState {
  int organizeMode = 0;
  std::vector<QString> namePath;  // root down to the selected node
  std::vector<int> ancestors;     // their ids, in the same order
  bool hasChildren = false;       // the selected node's
  std::vector<QString> selectedTags;  // in selection order
};

struct LocationButton {
  UINT command;  // ID_LOCATION_ROOT, a node id, or 0 for the tag button
  QString text;
  bool dropDown;
  friend bool operator==(const LocationButton&, const LocationButton&) = default;
};

// The band's buttons: the root button first; a path whose name and id counts
// differ, or is empty, adds nothing (failed controller calls leave the root).
std::vector<LocationButton> LocationButtons(const LocationState& state);

QWidget* MakeLocationBand(QWidget* parent);

}  // namespace kestruneui
