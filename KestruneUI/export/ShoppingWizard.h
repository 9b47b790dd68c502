#pragma once
// The shopping wizard: lists the selected items that carry a web-store offer
// with their pictures, prices and total, and on Next asks the store for a
// cart of one of each and opens its purchase page in the web browser.
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "import/EcsRequest.h"
#include "IMonikerMan.h"
#include "QuorPtr.h"
#include "import/WebStoreSettings.h"
#include "WizardSheet.h"
#include "KestruneRes/ResourceIds.h"

class QLabel;
class QListWidget;
class IKestruneRecord;

namespace kestruneui::exportui {

constexpr int IDC_BUY_ITEMS = 1055;
constexpr int IDC_BUY_STATUS = 1073;

// One listed item.
struct CartEntry {
  int image = -1;  // index into the page's pictures, -1 without one
  QString title;
  QString price;
  std::u16string offerId;
};

class CWizardBuy;

class CPageBuy final : public CWizardPage {
public:
  CPageBuy(CWizardBuy* sheet, WebStoreSettings settings, UtcClock clock, quor::RootPtr<IMonikerMan> queue);
  // Stops the download and removes the page's "PageBuy" receiver, so a
  // download that ends later reaches nothing.
  ~CPageBuy() override;

  const std::vector<CartEntry>& Entries() const { return m_entries; }
  int CartLocale() const { return m_cartLocale; }
  const std::filesystem::path& CartFile() const { return m_cartFile; }

  // The download queue's "no task left" under "PageBuy".
  static HRESULT OnCartDownloaded(void* context, std::intptr_t, std::int32_t);

protected:
  void OnCreate() override;
  void OnActivate() override;
  bool OnNext() override;

private:
  void LoadEntries();
  void AddEntry(IKestruneRecord* record);
  void ShowEntries();
  void OpenCart();

  WebStoreSettings m_settings;
  UtcClock m_clock;
  quor::RootPtr<IMonikerMan> m_queue;
  QListWidget* m_list = nullptr;
  QLabel* m_status = nullptr;
  QSize m_thumbnail;  // empty: the list shows no pictures
  std::vector<QPixmap> m_pictures;
  std::filesystem::path m_cartFile;
  int m_cartLocale = 0;
  std::vector<CartEntry> m_entries;
  QStringList m_texts;
};

class CWizardBuy : public CWizardSheet {
public:
  // Uses `queue` as its download queue or, when empty, creates one; `clock`
  // stamps the cart request (the system clock when empty).
  CWizardBuy(QWidget* parent, WebStoreSettings settings, UtcClock clock = {}, quor::RootPtr<IMonikerMan> queue = {});
  ~CWizardBuy() override;

  CPageBuy* BuyPage() const { return m_page; }

private:
  CPageBuy* m_page;
};

// Runs the wizard modally over parent with the installation's web-store
// settings; the sheet's result.
int RunShoppingWizard(QWidget* parent);

}  // namespace kestruneui::exportui
