#pragma once
// The tag cloud: the library window's left-hand view in tag mode. A static
// HTML page in a text browser, one link per tag sized by its count; clicks
// select tags through the tag controller, items dragged from the item list
// onto a tag get it, and holding Ctrl+Alt turns the cloud into a check list
// of the tags of the selected items (quick tagging), written on release.
#include <QTextBrowser>

#include <cstdint>
#include <optional>
#include <vector>

#include "IKestruneCtlPool.h"
#include "PoolControl.h"
#include "TagPage.h"
#include "platform/ui/message.h"

class IKestruneTagController;
class IKestruneItemListController;
class QKeyEvent;

namespace kestruneui {

// Whether a key event leaves both Ctrl and Alt down (the event's own key
// counted as pressed or released).
bool CtrlAltDownAfter(const QKeyEvent& key);

class CCtlTag final : public plat::MessageWindow<QTextBrowser> {
public:
  CCtlTag(QWidget* parent, IKestruneCtlPool* pool);
  ~CCtlTag() override;

  bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  int DropIndex() const { return m_dropIndex; }
  bool QuickTagging() const { return m_quick.has_value(); }
  // The page last built.
  const QString& Page() const { return m_page; }
  // Draws the check boxes of quick tagging; no other resource is loaded.
  QVariant loadResource(int type, const QUrl& name) override;

protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  class KeyWatch;

  void Reload();
  void BuildPage();
  void LinkClicked(const QUrl& url);
  void Select(int index);
  void SelectRelated(int index);
  void SelectionChanged();
  void DragOver(QPoint at);
  void Apply();
  void BeginQuickTagging();
  void EndQuickTagging(bool cancel);
  void ToggleCheck(int index);
  bool AcceptsDrop(const QMimeData* mime) const;
  std::vector<std::int64_t> SelectedItems() const;

  int Option(int* cell) const { return cell ? *cell : 0; }
  void SendToList(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  void SendToLocationBand(UINT message);

  IKestruneCtlPool* m_pool;
  IKestruneTagController* m_tags = nullptr;
  IKestruneItemListController* m_items = nullptr;
  QWidget* m_locationBand = nullptr;
  int* m_organizeMode = nullptr;
  int* m_readOnly = nullptr;
  TagPageTexts m_texts;
  QString m_page;
  int m_dropIndex = -1;
  std::optional<std::vector<QuickMark>> m_quick;  // present while quick tagging
  bool m_changed = false;
  KeyWatch* m_keys = nullptr;
};

// The pool's object of kind CTLKIND_TAG: makes the tag cloud, hidden.
class CTagControl final : public CPoolControl {
protected:
  QWidget* CreateControlWindow(HWND parent, UINT id, const ControlClass& row) override;
};

}  // namespace kestruneui
