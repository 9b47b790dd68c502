#pragma once
// A theme package: the container plus its theme schemes from "main.xml".
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "BasicPackage.h"
#include "platform/geometry.h"

namespace kestrunesp {

// The template slots of a scheme, in the order the modes are named.
enum TemplateSlot : int {
  TEMPLATE_DETAIL,
  TEMPLATE_DETAILMULTI,
  TEMPLATE_GALLERY,
  TEMPLATE_GALLERYMULTI,
  TEMPLATE_IMPORTRESULT,
  TEMPLATE_PLAYMUSIC,
  TEMPLATE_PLAYVIDEO,
  TEMPLATE_SLOTS
};

// Left, top, width, height.
struct ShelfRect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct SHELFGROUP {
  std::u16string name, image, content;
  ShelfRect window;      // working values, rescaled by the shelf preparation
  ShelfRect baseWindow;  // as read from the package
  bool autosize = false;
};

// Cell width, cell height, horizontal and vertical space.
struct ShelfCell {
  int width = 0, height = 0, hspace = 0, vspace = 0;
};

struct THEMEDESC {
  std::u16string name, screenshot;
  std::array<std::u16string, TEMPLATE_SLOTS> templates;
  std::u16string background, rendering, levelLabel;
  ShelfCell cell;      // working values
  ShelfCell baseCell;  // as read from the package
  COLORREF labelColour = 0;
  std::vector<SHELFGROUP> groups;
};

class CThemePackage final : public CBasicPackage {
public:
  std::size_t SchemeCount() const { return m_schemes.size(); }
  THEMEDESC& Scheme(std::size_t index) { return *m_schemes[index]; }
  const THEMEDESC& Scheme(std::size_t index) const { return *m_schemes[index]; }

protected:
  // Rebuilds the schemes; E_FAIL at the first theme without a virtual shelf
  // (the schemes before it stay).
  HRESULT ParseDescription() override;

private:
  std::vector<std::unique_ptr<THEMEDESC>> m_schemes;
};

}  // namespace kestrunesp
