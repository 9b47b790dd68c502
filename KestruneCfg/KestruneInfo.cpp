/*
 * Keeps the program's options in memory between one load at construction and one save at
 * destruction. The tables fix the position of an option, and the getters turn an id into that
 * position and hand out pointers straight into the stored values, so callers read and change
 * options in place. What they wrote there is what the destructor saves.
 */
#include "KestruneInfo.h"

#include <climits>
#include <new>

#include "QuorPublished.h"
#include "platform/folders.h"

namespace kcfg {

// The folders are built before the file object, which needs the key folder; this rests on the
// member order in the class.
CKestruneInfo::CKestruneInfo() : m_folders(MakeUserFolders()), m_file(UserDataProtection(m_folders.keys)) {
  // An earlier store keeps the name; this one is then reachable only by its owner.
  quor::Publish<IKestruneInfo>(this);
  // Defaults come first because Load leaves an option alone when its stored value is missing or
  // malformed.
  SetDefaults();
  m_file.Load(m_values);
}

CKestruneInfo::~CKestruneInfo() {
  m_file.Save(m_values);
  // The option's text is passed along because callers can write to it; a changed text keeps the
  // folder from being deleted.
  RemoveTempFolder(m_folders, m_values.Buffer(InfoBufferOption::TempFolder).text.c_str());
  // Nobody may reach the store once it is gone.
  if (quor::Find<IKestruneInfo>() == this) quor::Unpublish<IKestruneInfo>();
}

void CKestruneInfo::SetDefaults() {
  for (std::size_t i = 0; i < kIntOptionCount; ++i) m_values.ints[i] = kIntOptions[i].defaultValue;
  for (std::size_t i = 0; i < kBufferOptionCount; ++i) {
    m_values.buffers[i].text = kBufferOptions[i].defaultText;
    m_values.buffers[i].ints.assign(kBufferOptions[i].defaultInts.begin(), kBufferOptions[i].defaultInts.end());
  }
  // These follow the loop, which has just set the same texts to their table defaults.
  // BackupDirectory is a stored option, so Load may still replace it; the three folders are not.
  m_values.Buffer(InfoBufferOption::TempFolder).text = PathText(m_folders.temp);
  m_values.Buffer(InfoBufferOption::UserDataFolder).text = PathText(m_folders.userData);
  m_values.Buffer(InfoBufferOption::CommonDataFolder).text = PathText(m_folders.commonData);
  m_values.Buffer(InfoBufferOption::BackupDirectory).text = PathText(plat::DocumentsFolder());
}

// The pointer leads into the store's own buffer, so a ResizeBuffer of the same option can make it
// stale.
HRESULT CKestruneInfo::GetBuffer(InfoBufferOption id, void** data, int* count) {
  const int index = OptionIndex(kBufferOptions, id);
  if (index < 0) return E_FAIL;
  BufferValue& value = m_values.buffers[static_cast<std::size_t>(index)];
  switch (kBufferOptions[index].kind) {
    // A folder yields a non-null pointer even when its text is empty, unlike the text kinds below.
    case BufferKind::Folder:
      *data = value.text.data();
      *count = static_cast<int>(value.text.size());
      break;
    case BufferKind::Text:
    case BufferKind::SecretText:
      *data = value.text.empty() ? nullptr : value.text.data();
      *count = static_cast<int>(value.text.size());
      break;
    case BufferKind::IntArray:
      *data = value.ints.empty() ? nullptr : value.ints.data();
      *count = static_cast<int>(value.ints.size());
      break;
    // The rectangle is counted in bytes, not elements: four integers give 16.
    case BufferKind::Rect:
      *data = value.ints.data();
      *count = static_cast<int>(value.ints.size() * sizeof(std::int32_t));
      break;
  }
  return S_OK;
}

HRESULT CKestruneInfo::GetIntPtr(InfoIntOption id, int** cell) {
  const int index = OptionIndex(kIntOptions, id);
  if (index < 0) return E_FAIL;
  *cell = &m_values.ints[static_cast<std::size_t>(index)];
  return S_OK;
}

HRESULT CKestruneInfo::GetSharedPtr(int id, void*** slot) {
  if (id != ImportResultSetPointer) return E_FAIL;
  *slot = &m_importResultSet;
  return S_OK;
}

HRESULT CKestruneInfo::Reserved() { return E_FAIL; }

// Existing content is kept up to the new count and added elements are zero. For text, the count
// leaves out the terminating NUL.
HRESULT CKestruneInfo::ResizeBuffer(InfoBufferOption id, unsigned count) {
  const int index = OptionIndex(kBufferOptions, id);
  // GetBuffer reports counts as int.
  if (index < 0 || count > INT_MAX) return E_FAIL;
  BufferValue& value = m_values.buffers[static_cast<std::size_t>(index)];
  try {
    switch (kBufferOptions[index].kind) {
      case BufferKind::Text:
      case BufferKind::SecretText:
        value.text.resize(count, u'\0');
        return S_OK;
      case BufferKind::IntArray:
        value.ints.resize(count, 0);
        return S_OK;
      case BufferKind::Folder:
      case BufferKind::Rect:
        return E_FAIL;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return E_FAIL;
}

// The getters and ResizeBuffer do not take this lock themselves, so a caller who needs it holds it
// for as long as the returned pointer is in use.
HRESULT CKestruneInfo::Lock() {
  m_lock.lock();
  return S_OK;
}

HRESULT CKestruneInfo::Unlock() {
  m_lock.unlock();
  return S_OK;
}

}  // namespace kcfg
