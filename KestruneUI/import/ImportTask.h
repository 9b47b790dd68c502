#pragma once
// One import search: its downloads, its state and its result records.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "IKestruneRecordSet.h"
#include "QuorPtr.h"

namespace kestruneui {

enum ImportTaskState : std::int32_t {
  IMPORTTASK_NEW = 0,          // created, nothing queued
  IMPORTTASK_RESULTPAGES = 1,  // result responses or data-source pages, by page index
  IMPORTTASK_FILMPAGES = 2,    // film-site pages, by film index
  IMPORTTASK_IMAGES = 3,       // cover pictures, by picture index
  IMPORTTASK_READY = 4,        // waiting for the user
  IMPORTTASK_CLOSED = 5,       // imported, reloaded or cancelled
};

// The eight URL lists of a task.
enum ImportUrlList : int {
  URLS_RESULTS = 0,
  URLS_PICTURES = 1,
  URLS_PICTUREIDS = 2,
  URLS_RESULTS2 = 3,
  URLS_PICTURES2 = 4,
  URLS_PICTUREIDS2 = 5,
  URLS_FILMSEARCH = 6,
  URLS_FILMTITLE = 7,
};

struct CImportTask {
  std::int32_t site = 0;
  std::int32_t useFilmSite = 0;
  std::int32_t onSecondSite = 0;
  std::int32_t category = 0;
  std::int64_t parameter = 0;
  std::u16string searchType;
  std::u16string keyword;
  std::u16string stage;
  std::array<std::vector<std::u16string>, 8> urls;
  std::int32_t pageIndex = -1;
  std::int32_t pictureIndex = -1;
  std::int32_t filmIndex = -1;
  std::int32_t state = IMPORTTASK_NEW;
  quor::RootPtr<IKestruneRecordSet> results;
  std::int32_t inLibrary = 0;
  bool downloadFailed = false;  // a page of its results could not be fetched (no network, say)
  std::int32_t secondSite = -1;  // the secondary locale at creation, stamped on its results

  bool Finished() const { return state == IMPORTTASK_READY || state == IMPORTTASK_CLOSED; }
  std::vector<std::u16string>& ResultUrls() { return urls[onSecondSite ? URLS_RESULTS2 : URLS_RESULTS]; }
  std::vector<std::u16string>& PictureUrls() { return urls[onSecondSite ? URLS_PICTURES2 : URLS_PICTURES]; }
  std::vector<std::u16string>& PictureIds() { return urls[onSecondSite ? URLS_PICTUREIDS2 : URLS_PICTUREIDS]; }
  int ResultCount() const;
};

}  // namespace kestruneui
