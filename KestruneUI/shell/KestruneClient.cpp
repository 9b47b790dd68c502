#include "KestruneClient.h"

#include "ClientWindow.h"
#include "ComponentState.h"
#include "QuorPublished.h"

namespace kestruneui {
namespace {

// Keyboard and mouse messages, which the client is offered before dispatch.
constexpr bool IsInputMessage(UINT message) {
  return (message >= 0x100 && message <= 0x109) || (message >= 0x200 && message <= 0x20E);
}

template <class Interface>
quor::RootPtr<Interface> CreateAndPublish(const char16_t* module, const char16_t* name) {
  quor::RootPtr<Interface> object = quor::CreateObject<Interface>(module, name);
  if (object) quor::Publish<Interface>(object.get());
  return object;
}

}  // namespace

CKestruneClient::CKestruneClient() {
  ClientServices& s = m_services;
  quor::Publish<IKestruneClient>(this);
  s.frame = quor::Find<IKestruneFrame>();
  s.info = quor::Find<IKestruneInfo>();
  s.sysInfo = quor::Find<ISysInfo>();
  s.painter = quor::CreateObject<IFramePainter>(u"QuorRTG", u"IFramePainter");
  TakeResourceInstance();
  s.resources = ResourceInstance();

  s.treeController = CreateAndPublish<IKestruneTreeController>(u"KestruneUIC", u"IKestruneTreeController");
  s.listController = CreateAndPublish<IKestruneItemListController>(u"KestruneUIC", u"IKestruneItemListController");
  s.tagController = CreateAndPublish<IKestruneTagController>(u"KestruneUIC", u"IKestruneTagController");
  // The pool publishes itself while it is made.
  s.pool = quor::CreateObject<IKestruneCtlPool>(u"KestruneUI", u"IKestruneCtlPool");

  if (s.sysInfo) {
    s.sysInfo->GetValue(SYSINFO_TEXTHEIGHT, &s.textHeight);
    s.sysInfo->GetValue(SYSINFO_ISXP, &s.isXP);
  }
  ToolbarHeights() = {s.textHeight * 30 / 16, s.textHeight * 30 / 16};

  const std::pair<InfoIntOption, int**> cells[] = {
      {InfoIntOption::PaneWidth1, &s.paneWidth1},     {InfoIntOption::PaneWidth2, &s.paneWidth2},
      {InfoIntOption::OrganizeMode, &s.organizeMode}, {InfoIntOption::ViewType, &s.viewType},
      {InfoIntOption::DetailMode, &s.detailMode},     {InfoIntOption::LibraryOpen, &s.libraryOpen},
      {InfoIntOption::Edition, &s.edition}};
  int* fallback = s.fallbackCells;
  for (const auto& [option, cell] : cells) {
    *cell = fallback++;
    if (s.info) s.info->GetIntPtr(option, cell);
  }
}

CKestruneClient::~CKestruneClient() { delete m_window.data(); }

HRESULT CKestruneClient::Create() {
  HWND frameWindow = nullptr;
  if (m_services.frame) m_services.frame->GetWindowHandle(&frameWindow);
  delete m_window.data();
  m_window = new CClientWindow(frameWindow, m_services);
  m_window->OnCreate();
  m_window->show();
  return S_OK;
}

HRESULT CKestruneClient::GetWindow(HWND* window) {
  if (window) *window = m_window.data();
  return S_OK;
}

HRESULT CKestruneClient::PreTranslateMessage(MSG* msg) {
  if (!msg || !IsInputMessage(msg->message) || !m_window) return E_FAIL;
  return SendMessageW(m_window.data(), WM_FORWARDMSG, 0, reinterpret_cast<LPARAM>(msg)) != 0 ? S_OK : E_FAIL;
}

}  // namespace kestruneui
