#include "ItemPictures.h"

#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>

#include <cmath>
#include <limits>

#include "FrameCommands.h"
#include "IKestruneRecordHelper.h"
#include "ItemCopies.h"
#include "KestruneAttachments.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/ui/commands.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/res_text.h"

namespace kestrunefrm {
namespace {

constexpr UINT kIdsPictureFilter = 509;
constexpr UINT kIdsPictureRefused = 519;
// Larger files are refused before they are read: a picture this big is far
// beyond the picture budget and would only cost memory to scale down.
constexpr int kMaxPictureFileMb = 32;
constexpr int kJpegQuality = 75;  // the encoder's "good" quality
constexpr int kFixedPictures = 5;

int ToSide(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), 1.0, static_cast<double>(std::numeric_limits<std::uint16_t>::max())));
}

QAction* FindAction(QMenu* menu, UINT id) {
  for (QAction* action : menu->actions()) {
    if (action->menu()) {
      if (QAction* found = FindAction(action->menu(), id)) return found;
    } else if (plat::CommandId(action) == id) {
      return action;
    }
  }
  return nullptr;
}

void FormatActionText(QAction* action, const std::u16string& argument) {
  if (!action) return;
  std::u16string text;
  if (plat::Format(text, action->text().toStdU16String(), std::u16string_view(argument))) {
    action->setText(QString::fromStdU16String(text));
  }
}

void FormatActionNumber(QAction* action, int number) {
  if (!action) return;
  std::u16string text;
  if (plat::Format(text, action->text().toStdU16String(), number)) action->setText(QString::fromStdU16String(text));
}

}  // namespace

QSize ScaledToBudget(std::int64_t width, std::int64_t height, std::int64_t budget) {
  if (width <= 0 || height <= 0) return {};
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (static_cast<double>(budget) / pixels >= 1.0) return QSize(static_cast<int>(width), static_cast<int>(height));
  const double fw = width >= height ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
  const double fh = width >= height ? static_cast<double>(height) / static_cast<double>(width) : 1.0;
  const double s = std::sqrt(static_cast<double>(std::max<std::int64_t>(budget, 1)) / fw / fh);
  return QSize(ToSide(s * fw), ToSide(s * fh));
}

QByteArray StoredPicture(const QImage& image, std::int64_t budget) {
  if (image.width() <= 0 || image.height() <= 0) return {};
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  const QSize size = ScaledToBudget(picture.width(), picture.height(), budget);
  if (size != picture.size()) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  picture = picture.convertToFormat(QImage::Format_RGB888);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture.save(&buffer, "JPEG", kJpegQuality)) return {};
  return bytes;
}

int FreePictureNumber(std::span<const std::int32_t> types) {
  int number = kFixedPictures + 1;
  for (const std::int32_t type : types) {
    if (type == number) ++number;
  }
  return number;
}

std::vector<std::int32_t> AttachmentTypes(IKestruneRecord* item) {
  const void* bytes = nullptr;
  int size = 0;
  if (!item || FAILED(item->GetBlob(KFIELD_ATTACHMENTTYPES, &bytes, &size)) || !bytes || size <= 0) return {};
  std::vector<std::int32_t> types;
  kestrune::UnpackInt32List(bytes, size, &types);
  return types;
}

// ---- The picture messages of the item page ----------------------------------

QImage CFrameCommands::PictureFromFile(bool hideReadOnly) {
  (void)hideReadOnly;  // the platform's dialog has no read-only box to hide
  const QString filter = plat::ResText(m_parts.resources, kIdsPictureFilter);
  const QString path = plat::GetOpenFileName(m_frame, QString(), filter, QString());
  if (path.isEmpty()) return {};
  const QFileInfo file(path);
  QImageReader reader(path);
  QImage image;
  int refusal = -1;
  if (file.size() > qint64{kMaxPictureFileMb} * 1024 * 1024) {
    refusal = 1;
  } else if (!reader.canRead()) {
    refusal = 0;
  } else if (image = reader.read(); image.isNull()) {
    refusal = 2;
  }
  if (refusal >= 0) {
    const std::u16string text = plat::ResText(m_parts.resources, kIdsPictureRefused)
                                    .split(u'|')
                                    .value(refusal)
                                    .toStdU16String();
    const std::u16string name = file.fileName().toStdU16String();
    std::u16string message;
    if (refusal == 1)
      plat::Format(message, text, name, kMaxPictureFileMb);
    else
      plat::Format(message, text, name);
    MessageBoxW(m_frame, message.c_str(), u"Kestrune", MB_OK | MB_ICONWARNING);
    return {};
  }
  return image;
}

void CFrameCommands::StorePicture(int number, const QImage& image, bool byId) {
  const QByteArray bytes = StoredPicture(image, *m_parts.cells.imageSizePixels);
  if (!bytes.isEmpty()) {
    auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
    if (helper) {
      CItemCopies copies(m_parts.layer.get(), Selection());
      for (const auto& copy : copies.Records()) {
        byId ? helper->SetAttachmentById(copy.get(), number, bytes.constData(), static_cast<int>(bytes.size()))
             : helper->SetAttachmentByType(copy.get(), number, bytes.constData(), static_cast<int>(bytes.size()));
      }
      copies.Modify();
    }
  }
  RebuildUndoMenus();
}

void CFrameCommands::ReplacePicture(int number, const std::u16string& pageText) {
  const std::vector<std::int64_t> ids = Selection();
  const QPoint cursor = QCursor::pos();
  std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(m_parts.resources, u"MENU_REPLACEIMAGE", 0, nullptr));
  if (!menu) return;
  FormatActionText(menu->actions().value(0), pageText);
  const UINT chosen = plat::TrackPopupMenu(menu.get(), cursor);
  if (ids.size() != 1) return;
  QImage image;
  if (chosen == ID_PICTURE_REPLACE_FILE) {
    image = PictureFromFile(false);
  } else if (chosen == ID_PICTURE_REPLACE_CLIPBOARD) {
    image = QGuiApplication::clipboard()->image();
  } else {
    return;
  }
  StorePicture(number, image, true);
  ItemsChanged(ids);
}

void CFrameCommands::ImportPicture() {
  const std::vector<std::int64_t> ids = Selection();
  if (ids.size() == 1) {
    const QPoint cursor = QCursor::pos();
    std::unique_ptr<QMenu> menu(plat::LoadPopupMenu(m_parts.resources, u"MENU_IMPORTIMAGE", 0, nullptr));
    if (menu) {
      std::vector<std::int32_t> types;
      {
        WorkerLease worker(m_parts.layer.get());
        types = AttachmentTypes(ReadItem(worker.get(), ids.front()).get());
      }
      for (const std::int32_t type : types) {
        if (type < 1 || type > kFixedPictures) continue;
        for (UINT first : {static_cast<UINT>(ID_PICTURE_FILE_FIRST), static_cast<UINT>(ID_PICTURE_CLIPBOARD_FIRST)}) {
          if (QAction* action = FindAction(menu.get(), first + static_cast<UINT>(type) - 1)) action->setEnabled(false);
        }
      }
      const int next = FreePictureNumber(types);
      FormatActionNumber(FindAction(menu.get(), ID_PICTURE_FILE_NEXT), next - kFixedPictures);
      FormatActionNumber(FindAction(menu.get(), ID_PICTURE_CLIPBOARD_NEXT), next - kFixedPictures);
      const UINT chosen = plat::TrackPopupMenu(menu.get(), cursor);
      const bool file = chosen >= ID_PICTURE_FILE_FIRST && chosen <= ID_PICTURE_FILE_NEXT;
      const bool clipboard = chosen >= ID_PICTURE_CLIPBOARD_FIRST && chosen <= ID_PICTURE_CLIPBOARD_NEXT;
      if (file || clipboard) {
        const UINT offset = chosen - (file ? ID_PICTURE_FILE_FIRST : ID_PICTURE_CLIPBOARD_FIRST);
        const int number = offset == kFixedPictures ? next : static_cast<int>(offset) + 1;
        StorePicture(number, file ? PictureFromFile(true) : QGuiApplication::clipboard()->image(), false);
        ItemsChanged(ids);
      }
    }
  }
  RebuildUndoMenus();
}

void CFrameCommands::RemovePicture(int number) {
  const std::vector<std::int64_t> ids = Selection();
  auto helper = quor::CreateObject<IKestruneRecordHelper>(u"KestruneDL", u"IKestruneRecordHelper");
  if (!helper) return;
  {
    CItemCopies copies(m_parts.layer.get(), ids);
    for (const auto& copy : copies.Records()) helper->RemoveAttachment(copy.get(), number);
    copies.Modify();
  }
  ItemsChanged(ids);
}

}  // namespace kestrunefrm
