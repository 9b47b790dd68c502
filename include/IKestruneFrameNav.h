#pragma once
// The back/forward history of the main window's library view. Each entry is
// a location: the organise mode and the item selected in it (a tree node id,
// or in tag mode the index of the first selected tag). Created by the main
// frame (module "KestruneCfg", interface "IKestruneFrameNav") after the
// control pool and the options store are published, and published by it as
// "IKestruneFrameNav".
#include "QuorCom.h"

class IKestruneFrameNav : public IRoot {
public:
  // Records the view's current location, unless it repeats the last entry
  // while the position stands at the end. Always S_OK.
  virtual HRESULT RecordLocation() = 0;
  // Moves the position by delta (-1 back, +1 forward), kept inside the list.
  virtual HRESULT Move(int delta) = 0;
  // The entry count and the position (-1 while empty); the arrays (one mode
  // and one id per entry) are written only when the count is above 0 and stay
  // valid until the next RecordLocation or Clear.
  virtual HRESULT GetHistory(int* count, int* position, const int** modes, const int** ids) = 0;
  // Empties the history; the position becomes -1.
  virtual HRESULT Clear() = 0;
};
