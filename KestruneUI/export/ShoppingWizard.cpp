#include "ShoppingWizard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "IKestruneSQL.h"
#include "IKestruneTheme.h"
#include "KestruneStoreClient.h"
#include "QuorPublished.h"
#include "panes/ItemWrites.h"
#include "KestruneQueryIds.h"
#include "panes/LendingStore.h"
#include "Money.h"
#include "QuorOwnCallback.h"
#include "panes/PaneDialog.h"
#include "ShoppingCart.h"
#include "platform/diag.h"
#include "platform/format.h"
#include "platform/taskmem.h"
#include "platform/variant.h"
#include "platform/ui/modal.h"

namespace kestruneui::exportui {
namespace {

constexpr char16_t kCallbackName[] = u"PageBuy";
constexpr int kPageBuy = 1;

// The thumbnail size: the proportions of the current scheme's shopping
// picture (its fifth and sixth shelf values, halved), the longer side twice
// the system icon width. Empty when the scheme cannot be read.
QSize ThumbnailSize() {
  auto* theme = quor::Find<IKestruneTheme>();
  int package = -1;
  int scheme = -1;
  SAFEARRAY* texts = nullptr;
  SAFEARRAY* numbers = nullptr;
  SAFEARRAY* groups = nullptr;
  if (!theme || FAILED(theme->GetCurrentTheme(nullptr, &package, &scheme)) ||
      FAILED(theme->GetTemplateInfo(package, scheme, &texts, &numbers, &groups)))
    return {};
  const plat::SafeArrayHolder held[] = {plat::SafeArrayHolder(texts), plat::SafeArrayHolder(numbers),
                                        plat::SafeArrayHolder(groups)};
  std::int32_t values[2] = {};
  for (LONG index : {4, 5})
    if (FAILED(SafeArrayGetElement(numbers, &index, &values[index - 4]))) return {};
  const int width = values[0] / 2;
  const int height = values[1] / 2;
  if (width <= 0 || height <= 0) return {};
  const int iconWidth = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
  const double scale = 2.0 * iconWidth / std::max(width, height);
  return QSize(static_cast<int>(width * scale), static_cast<int>(height * scale));
}

// The item's picture as the theme draws it, at the thumbnail width.
QPixmap RenderThumbnail(IKestruneRecord* record, QSize size) {
  auto* theme = quor::Find<IKestruneTheme>();
  BYTE* bytes = nullptr;
  int count = 0;
  if (!theme || FAILED(theme->RenderItemPicture(record, ITEMPICTURE_BMP, nullptr, 0, size.width(), size.height(),
                                                &bytes, &count)) ||
      !bytes) {
    CoTaskMemFree(bytes);
    return {};
  }
  const QImage picture = QImage::fromData(bytes, count);
  CoTaskMemFree(bytes);
  return QPixmap::fromImage(picture);
}

}  // namespace

CPageBuy::CPageBuy(CWizardBuy* sheet, WebStoreSettings settings, UtcClock clock, quor::RootPtr<IMonikerMan> queue)
    : CWizardPage(sheet),
      m_settings(std::move(settings)),
      m_clock(std::move(clock)),
      m_queue(queue ? std::move(queue) : quor::CreateObject<IMonikerMan>(u"QuorRTU", u"IMonikerMan")) {
  if (m_queue) m_queue->SetCallbackName(kCallbackName);
  QuorRegisterCallback(kCallbackName, MONIKERMAN_ALLDONE, this, &CPageBuy::OnCartDownloaded);
}

CPageBuy::~CPageBuy() {
  QuorRemoveOwnCallback(kCallbackName, MONIKERMAN_ALLDONE, this);
  if (m_queue) m_queue->Stop();
}

void CPageBuy::OnCreate() {
  std::u16string temp = panes::ReadTextOption(quor::Find<IKestruneInfo>(), InfoBufferOption::TempFolder);
  if (temp.empty()) temp = QDir::tempPath().toStdU16String();
  m_cartFile = std::filesystem::path(temp) / "kestrune-shopping.xml";
  m_cartLocale = 0;

  m_list = panes::NameById(new QListWidget(this), IDC_BUY_ITEMS);
  m_list->setViewMode(QListView::IconMode);
  m_list->setResizeMode(QListView::Adjust);
  m_list->setMovement(QListView::Static);
  m_list->setWordWrap(true);
  m_thumbnail = ThumbnailSize();
  if (m_thumbnail.isValid()) m_list->setIconSize(m_thumbnail);
  m_status = panes::NameById(new QLabel(this), IDC_BUY_STATUS);
  m_status->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_list, 1);
  layout->addWidget(m_status);

  LoadEntries();
  ShowEntries();
}

// The selected items with title, offer id and price, read with their
// attachments for the pictures; the cart goes to the site of the last one.
void CPageBuy::LoadEntries() {
  const std::vector<std::int64_t> ids = panes::ListSelection();
  auto* builder = quor::Find<IKestruneSQL>();
  kestrune::WorkerLease worker(quor::Find<IKestruneDataLayer>());
  if (ids.empty() || !builder || !worker) return;
  const int count = static_cast<int>(ids.size());
  char* where = nullptr;
  if (FAILED(builder->BuildWhere(SQLFILTER_ITEMIDS, SQLTAIL_GROUPBY, &count, 1, nullptr, 0, nullptr, 0, &where)) ||
      !where) {
    CoTaskMemFree(where);
    return;
  }
  {
    kestrune::RecordSetLease set(worker.get(), QUERY_ITEMS_ATTACHMENTS_WHERE, where, kestrune::IdParameters(ids));
    for (int i = 0; i < set.Count(); ++i) AddEntry(set.At(i));
  }
  CoTaskMemFree(where);
}

void CPageBuy::AddEntry(IKestruneRecord* record) {
  std::u16string title;
  std::u16string offerId;
  std::u16string price;
  if (!record || !panes::ReadString(record, KFIELD_TITLE, title) ||
      !panes::ReadString(record, KFIELD_AMAZONOFFERLSTID, offerId) ||
      !panes::ReadString(record, KFIELD_AMAZONPRICE, price) || !IsUsableOfferId(offerId))
    return;
  CartEntry entry{-1, QString::fromStdU16String(title), QString::fromStdU16String(price), std::move(offerId)};
  std::int32_t site = 0;
  if (SUCCEEDED(record->GetInt(KFIELD_AMAZONSITE, &site))) m_cartLocale = site;
  if (m_thumbnail.isValid()) {
    const QPixmap picture = RenderThumbnail(record, m_thumbnail);
    if (!picture.isNull()) {
      entry.image = static_cast<int>(m_pictures.size());
      m_pictures.push_back(picture);
    }
  }
  m_entries.push_back(std::move(entry));
}

// One list entry per item, "title (price)", and the total of the prices that
// read as amounts; the others are shown but not counted.
void CPageBuy::ShowEntries() {
  std::int64_t total = 0;
  for (const CartEntry& entry : m_entries) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(entry.title, entry.price), m_list);
    if (entry.image >= 0) item->setIcon(QIcon(m_pictures[static_cast<std::size_t>(entry.image)]));
    if (const auto amount = kestrune::ParseMoney(panes::TextView(entry.price))) total += *amount;
  }
  m_texts = panes::ResParts(IDS_BUYTEXTS);
  std::u16string text;
  plat::Format(text, panes::ResPart(m_texts, 0).toStdU16String(), kestrune::FormatMoney(total).c_str());
  m_status->setText(QString::fromStdU16String(text));
}

void CPageBuy::OnActivate() { Sheet()->SetButtons(WIZB_NEXT); }

// Sends the cart request and stays on the page until the download ends.
// Without keys nothing is sent: the request would be refused unsigned.
bool CPageBuy::OnNext() {
  if (!m_settings.CanSign()) {
    MessageBoxW(this, panes::ResString(IDS_BUYNOKEYS).toStdU16String().c_str(), u"Kestrune", MB_OK | MB_ICONERROR);
    return false;
  }
  Sheet()->SetButtons(WIZB_FINISH);
  Sheet()->FinishButton()->setEnabled(false);
  m_status->setText(panes::ResPart(m_texts, 1));

  std::vector<std::u16string> offers;
  for (const CartEntry& entry : m_entries) offers.push_back(entry.offerId);
  CEcsRequest request(m_settings, m_clock);
  request.locale = m_cartLocale;
  std::u16string url;
  request.BuildCartCreateUrl(offers, &url);
  // An earlier response must never pass for this one, also when no download
  // takes place.
  std::error_code error;
  std::filesystem::remove(m_cartFile, error);
  if (!m_queue || std::filesystem::exists(m_cartFile, error)) {
    Sheet()->reject();
    return false;
  }
  m_queue->AddTask(u"", url.c_str(), m_cartFile.u16string().c_str(), u"GET", nullptr);
  m_queue->Start();
  return false;
}

HRESULT CPageBuy::OnCartDownloaded(void* context, std::intptr_t, std::int32_t) {
  static_cast<CPageBuy*>(context)->OpenCart();
  return S_OK;
}

// Opens the purchase page of the response, if any, and ends the wizard.
void CPageBuy::OpenCart() {
  const QUrl page = PurchaseUrl(m_cartFile);
  if (!page.isEmpty()) QDesktopServices::openUrl(page);
  Sheet()->reject();
}

CWizardBuy::CWizardBuy(QWidget* parent, WebStoreSettings settings, UtcClock clock, quor::RootPtr<IMonikerMan> queue)
    : CWizardSheet(parent, [](int page, bool forward) { return forward ? page : 0; }),
      m_page(new CPageBuy(this, std::move(settings), std::move(clock), std::move(queue))) {
  AddPage(kPageBuy, m_page);
  resize(480, 360);
}

CWizardBuy::~CWizardBuy() { DeletePages(); }

int RunShoppingWizard(QWidget* parent) {
  WebStoreSettings settings;
  LoadWebStoreSettings(DefaultWebStoreSettingsPath(), &settings);
  CWizardBuy sheet(parent, std::move(settings));
  return plat::RunModalDialog(&sheet);
}

}  // namespace kestruneui::exportui
