// The film-site step of a task: each film-like result is searched on the
// film site, its first title's page is read into the result.
#include "ImportMan.h"
#include "ImportSupport.h"
#include "KestruneFields.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/text.h"

namespace kestruneui {
namespace {

// For the release date only the success of the read counts, not its value. A record without a
// title or date still passes when its group is exactly "DVD", upper case included.
bool IsFilmLike(IKestruneRecord* record) {
  const char16_t* text = nullptr;
  double date = 0;
  if (SUCCEEDED(record->GetString(KFIELD_TITLE, &text)) && text &&
      SUCCEEDED(record->GetDouble(KFIELD_THEATRICALRELEASE, &date)))
    return true;
  return SUCCEEDED(record->GetString(KFIELD_GROUP, &text)) && text && std::u16string_view(text) == u"DVD";
}

// The name depends only on the format, row and index, so the step that reads a page finds the file
// the download step wrote. Row 2 and index 1 with the search format give imdb-2-1.html.
std::filesystem::path FilmFile(const std::filesystem::path& folder, const char16_t* format, int row, int index) {
  std::u16string name;
  plat::Format(name, format, row, index);
  return folder / std::filesystem::path(plat::Utf16ToUtf8(name));
}

}  // namespace

// Runs once to start the film step and again from ProcessFilmPage for each further page. The
// search URLs are rebuilt on every run, while filmIndex and the title URLs carry the progress
// between runs.
bool CImportMan::QueueIMDbSearch(int row) {
  CImportTask& task = *m_tasks[row];
  const int count = task.ResultCount();
  // Both lists get one entry per result, so index i means result i in each. Resizing to the same
  // count on later runs keeps the title URLs already found.
  task.urls[URLS_FILMSEARCH].resize(count);
  task.urls[URLS_FILMTITLE].resize(count);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    IKestruneRecord* record = nullptr;
    const char16_t* title = nullptr;
    if (FAILED(task.results->GetRecord(i, &record)) || !record || !IsFilmLike(record)) continue;
    if (FAILED(record->GetString(KFIELD_TITLE, &title)) || !title) continue;
    const std::u16string text = FilmSearchText(title);
    // The entry stays empty when there is nothing to search for or no host is set, and empty
    // entries are passed over when the next film is chosen.
    if (text.empty() || m_settings.filmSiteHost.empty()) continue;
    task.urls[URLS_FILMSEARCH][i] = u"http://" + m_settings.filmSiteHost + u"/find?s=all&q=" + text;
    any = true;
  }
  // A negative filmIndex means that no film has been chosen yet. Later runs skip this block and go
  // on with the index ProcessFilmPage left.
  if (task.filmIndex < 0) {
    if (!any) return QueueImages(row);
    task.state = IMPORTTASK_FILMPAGES;
    for (int i = 0; i < count; ++i) {
      if (task.urls[URLS_FILMSEARCH][i].empty()) continue;
      task.filmIndex = i;
      break;
    }
  }
  return ReconstructMonikerTasks_IMDb(row);
}

// Queues the page that filmIndex is waiting for. A title URL is only stored once the search page
// has been read, so it takes precedence over the search URL of the same result.
bool CImportMan::ReconstructMonikerTasks_IMDb(int row) {
  CImportTask& task = *m_tasks[row];
  // A negative index turns into a huge unsigned one and fails both size checks. The URL then stays
  // empty, and QueueDownload refuses it.
  const auto f = static_cast<std::size_t>(task.filmIndex);
  std::u16string url;
  std::filesystem::path file;
  if (f < task.urls[URLS_FILMTITLE].size() && !task.urls[URLS_FILMTITLE][f].empty()) {
    url = task.urls[URLS_FILMTITLE][f];
    file = FilmFile(m_tempFolder, u"imdbt-%d-%d.html", row, task.filmIndex);
  } else if (f < task.urls[URLS_FILMSEARCH].size() && !task.urls[URLS_FILMSEARCH][f].empty()) {
    url = task.urls[URLS_FILMSEARCH][f];
    file = FilmFile(m_tempFolder, u"imdb-%d-%d.html", row, task.filmIndex);
  }
  plat::DebugPrint(u"ReconstructMonikerTasks_IMDb: %s -> %s\n", url, file.u16string());
  return QueueDownload(url, file);
}

bool CImportMan::ProcessFilmPage(int row) {
  CImportTask& task = *m_tasks[row];
  const int f = task.filmIndex;
  const auto searchFile = FilmFile(m_tempFolder, u"imdb-%d-%d.html", row, f);
  // The same test as in ReconstructMonikerTasks_IMDb, so the page parsed here is the one that was
  // queued there.
  if (f >= 0 && f < static_cast<int>(task.urls[URLS_FILMTITLE].size()) && !task.urls[URLS_FILMTITLE][f].empty()) {
    ParseIMDbTitlePage(FilmFile(m_tempFolder, u"imdbt-%d-%d.html", row, f), row);
  } else {
    m_filmPage.Load(searchFile);
    auto id = m_filmPage.FirstTitleId(0);
    // The second call is a fallback, made only when the first finds no title.
    if (!id) id = m_filmPage.FirstTitleId(1);
    if (id && f >= 0 && f < static_cast<int>(task.urls[URLS_FILMTITLE].size())) {
      // Storing the title URL without moving filmIndex makes the next queueing fetch the title
      // page of this same result. Each film can thus pass through here twice, first with its
      // search page and then with its title page.
      task.urls[URLS_FILMTITLE][f] = u"http://" + m_settings.filmSiteHost + u"/title/" + *id;
      return QueueIMDbSearch(row);
    }
    // The site may answer a search with the title page itself.
    ParseIMDbTitlePage(searchFile, row);
  }
  const auto& searches = task.urls[URLS_FILMSEARCH];
  // Results without a search URL are skipped. If only results 0 and 2 are films, the index goes
  // from 0 straight to 2, and after that the pictures are queued.
  for (int next = f + 1; next < static_cast<int>(searches.size()); ++next) {
    if (searches[next].empty()) continue;
    task.filmIndex = next;
    return QueueIMDbSearch(row);
  }
  return QueueImages(row);
}

void CImportMan::ParseIMDbTitlePage(const std::filesystem::path& file, int row) {
  CImportTask& task = *m_tasks[row];
  m_filmPage.Load(file);
  const FilmTitleFields fields = m_filmPage.TitleFields();
  IKestruneRecord* record = nullptr;
  if (FAILED(task.results->GetRecord(task.filmIndex, &record)) || !record) return;
  // Taken after the page has been loaded and its fields read, so the lock is held only while the
  // record is written.
  InfoLock lock(m_info);
  if (!fields.rating.empty()) record->SetInt(KFIELD_IMDBRATING, FilmRatingTenths(fields.rating));
  const std::pair<FieldId, const std::u16string*> texts[] = {{KFIELD_GENRE, &fields.genre},
                                                             {KFIELD_PLOT, &fields.plot},
                                                             {KFIELD_AWARDS, &fields.awards},
                                                             {KFIELD_AUDIOFORMAT, &fields.soundMix},
                                                             {KFIELD_FILMLOCATION, &fields.locations}};
  // A field missing from the page leaves the record's present value alone instead of clearing it.
  for (const auto& [id, text] : texts)
    if (!text->empty()) record->SetString(id, text->c_str());
}

}  // namespace kestruneui
