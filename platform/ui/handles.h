#pragma once
// Window and drawing handles: each stands for the Qt object that takes the
// Windows object's place. Only forward declarations, so interface headers
// can name handles without pulling in Qt.
class QWidget;
class QPainter;
class QImage;
class QIcon;
class QFont;
class QMenu;
class QBrush;

namespace plat {
class ImageList;
}

using HWND = QWidget*;
using HDC = QPainter*;
using HBITMAP = QImage*;
using HICON = QIcon*;
using HFONT = QFont*;
using HMENU = QMenu*;
using HBRUSH = QBrush*;
using HIMAGELIST = plat::ImageList*;
