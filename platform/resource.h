#pragma once
// Windows-shaped access to a resource library: a module that carries its
// resources as a compiled-in table (see resource_table.h), looked up by
// numeric id or by name and type. Names and types compare without regard to
// case; "#129" names the numeric id 129; names holding "/", "\" or ".." are
// refused.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/module.h"
#include "platform/text.h"

struct KResourceRecord;
using HRSRC = const KResourceRecord*;
using HGLOBAL = const void*;

// A numeric resource id in place of a name or type pointer.
#define MAKEINTRESOURCEW(id) \
  (reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(static_cast<WORD>(id))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<std::uintptr_t>(p) >> 16) == 0)

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_HTML MAKEINTRESOURCEW(23)

// Null when the module carries no resource table, the resource is missing or
// the name is refused.
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// The resource's bytes, read-only, valid while the module stays loaded.
const void* LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string `id` into `buffer` (cut to bufferMax - 1 characters plus NUL)
// and answers the number of characters copied; 0 when the string is missing.
// With bufferMax 0, `buffer` is taken as a `const char16_t**` that receives a
// read-only pointer to the string inside the module (not NUL-terminated) and
// the whole length is answered.
int LoadStringW(HMODULE module, UINT id, char16_t* buffer, int bufferMax);

// Accelerator flags and the one entry of a table, as Windows lays them out.
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
  BYTE fVirt;  // FVIRTKEY always set, plus the modifier flags
  WORD key;    // virtual key code: 'A'..'Z', '0'..'9', 0x70 (F1) ...
  WORD cmd;    // command id sent as WM_COMMAND
};

namespace plat {

// String `id`; empty when it is missing.
std::u16string LoadResString(HMODULE module, UINT id);

// One entry of a menu. A popup has children and no command id; a separator
// has neither text nor id.
struct MenuItem {
  std::u16string text;  // with '&' mnemonic marks and, after a tab, the key text
  UINT id = 0;
  bool separator = false;
  bool popup = false;
  bool checked = false;
  bool radio = false;   // drawn with a round mark when checked
  bool grayed = false;
  std::vector<MenuItem> children;
};
struct MenuDescription {
  std::vector<MenuItem> items;  // the bar (or the popups of a context menu)
};
// False when the menu is missing or malformed.
bool LoadMenuDescription(HMODULE module, const char16_t* name, MenuDescription* menu);

// False when the table is missing or malformed.
bool LoadAcceleratorTable(HMODULE module, const char16_t* name, std::vector<ACCEL>* table);
// The keys of an entry as portable key text ("Ctrl+Shift+N", "F5", "Del"),
// the form a Qt key sequence reads.
std::u16string AcceleratorKeyText(const ACCEL& accel);

// A bitmap as 32-bit pixels 0xAARRGGBB (straight alpha), rows top-down.
struct BitmapData {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
// False when the bitmap is missing or not 32 bits per pixel.
bool LoadBitmapData(HMODULE module, const char16_t* name, BitmapData* bitmap);

}  // namespace plat
