#pragma once
// The commands on the selected items: new, duplicate, delete, the edit mode
// of the item page, the drop on a category, the item page's picture
// messages (replace, add, remove) and the menu of the item's links.
#include <QImage>

#include <cstddef>
#include <string>

#include "CommandStates.h"
#include "FrameParts.h"
#include "UndoMenus.h"

class QWidget;

namespace kestrunefrm {

class CItemCommands {
public:
  CItemCommands(const FrameParts& parts, QWidget* frame, CCommandStates& states, CUndoMenus& undo);

  void NewItem();
  void DuplicateItems();
  void DeleteItems();
  // The item page between showing and editing; editing one item starts in
  // its first field.
  void SwitchEditMode();
  // The selected items go to the category the tree highlights for the drop.
  void DropOnCategory();

  void ReplacePicture(int number, const std::u16string& pageText);
  void ImportPicture();
  void RemovePicture(int number);
  void ItemLinkMenu();

private:
  // The string formatted with the count.
  std::u16string FormatRes(UINT textId, int count) const;
  // Asks the question of the string with the count; a note follows it. True on yes.
  bool Confirm(UINT textId, std::size_t count, const std::u16string& note = {});
  QImage PictureFromFile(bool hideReadOnly);
  // Turns editing on or off; true when it is on.
  bool ToggleEditMode();
  void StorePicture(int number, const QImage& image, bool byId);

  const FrameParts& m_parts;
  QWidget* m_frame;
  CCommandStates& m_states;
  CUndoMenus& m_undo;
};

}  // namespace kestrunefrm
