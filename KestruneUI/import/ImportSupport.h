#pragma once
// Small pieces the import engine's steps share.
#include <string_view>

#include "IKestruneInfo.h"

namespace kestruneui {

// Holds the options store's lock, under which the data service reads the
// result records.
class InfoLock {
public:
  explicit InfoLock(IKestruneInfo* info) : info_(info) {
    if (info_) info_->Lock();
  }
  ~InfoLock() {
    if (info_) info_->Unlock();
  }
  InfoLock(const InfoLock&) = delete;
  InfoLock& operator=(const InfoLock&) = delete;

private:
  IKestruneInfo* info_;
};

// The local time as an OLE automation date.
double LocalOleNow();

// A picture id names a file, so only a short plain word is taken.
bool IsPictureId(std::u16string_view id);

}  // namespace kestruneui
