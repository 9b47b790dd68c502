#pragma once
// Stand-ins for the parts of the client and the frame the panes talk to:
// the item list's selection, the frame window and the control pool (both
// recording what reaches them), and a theme whose pictures tell their
// template by colour and which counts its renders.
#include <QImage>
#include <QBuffer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "IKestruneCtlPool.h"
#include "IKestruneFrame.h"
#include "IKestruneItemListController.h"
#include "IKestruneTheme.h"
#include "platform/bstr.h"
#include "platform/taskmem.h"
#include "platform/ui/message.h"
#include "testdata/shell/selection_item_list.h"

namespace kestruneui::panes::test {

// The item list as far as the pane reads it: the selection.
using FakeItemList = kestrune::testing::SelectionItemList;

struct Sent {
  UINT message;
  WPARAM wParam;
  friend bool operator==(const Sent&, const Sent&) = default;
};

// The frame: its window records the messages sent to it.
class FakeFrame final : public IKestruneFrame {
public:
  class Window final : public plat::MessageWindow<QWidget> {
  public:
    Window(std::vector<Sent>& sent, std::function<void(const Sent&)>& act)
        : MessageWindow(nullptr), m_sent(sent), m_act(act) {}
    bool ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM, LRESULT& result) override {
      m_sent.push_back({message, wParam});
      if (m_act) m_act(m_sent.back());
      result = 0;
      return true;
    }

  private:
    std::vector<Sent>& m_sent;
    std::function<void(const Sent&)>& m_act;
  };
  std::vector<Sent> sent;
  // What the frame does with a message, after recording it; nothing when empty.
  std::function<void(const Sent&)> act;
  Window window{sent, act};
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Create(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetWindowHandle(HWND* out) override {
    *out = &window;
    return S_OK;
  }
  HRESULT GetClientPlacement(RECT*, WINDOWPLACEMENT*) override { return E_NOTIMPL; }
  HRESULT Initialize() override { return E_NOTIMPL; }
  HRESULT GetLoopHook(int, void**) override { return E_NOTIMPL; }
};

// The control pool: records the messages sent to the controls, with the
// ids they carry for the item list.
class FakePool final : public IKestruneCtlPool {
public:
  struct Message {
    CtlKind kind;
    UINT message;
    std::vector<std::int64_t> ids;
    friend bool operator==(const Message&, const Message&) = default;
  };
  std::vector<Message> sent;
  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateControl(HWND, CtlKind, UINT) override { return E_NOTIMPL; }
  HRESULT AttachControl(HWND, CtlKind, UINT, int) override { return E_NOTIMPL; }
  HRESULT GetControlWindow(CtlKind, UINT, HWND*) override { return E_FAIL; }
  HRESULT SendControlMessage(CtlKind kind, UINT, UINT message, WPARAM wParam, LPARAM lParam) override {
    const auto* ids = reinterpret_cast<const std::int64_t*>(lParam);
    sent.push_back({kind, message, ids ? std::vector<std::int64_t>(ids, ids + wParam) : std::vector<std::int64_t>{}});
    return S_OK;
  }
  HRESULT BroadcastMessage(UINT, WPARAM, LPARAM) override { return S_OK; }
  HRESULT Lock() override { return S_OK; }
  HRESULT Unlock() override { return S_OK; }
};

// A theme with the given template names. The picture of template i is a
// block filled with Colour(i), as wide as asked and 8 pixels high; the
// templates in `failing` cannot be rendered.
class FakeTheme final : public IKestruneTheme {
public:
  std::vector<std::u16string> names;
  std::set<std::u16string> failing;
  int renders = 0;
  static QColor Colour(int index) { return QColor::fromHsv((index * 70) % 360, 255, 200); }

  HRESULT QueryInterface(const char16_t*, void**) override { return E_NOTIMPL; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT LoadThemes() override { return E_NOTIMPL; }
  HRESULT ReleaseImages() override { return E_NOTIMPL; }
  HRESULT GetIconImageList(HIMAGELIST*) override { return E_NOTIMPL; }
  HRESULT GetThemeCount(int*) override { return E_NOTIMPL; }
  HRESULT GetThemeInfo(int, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT GetTemplateCount(int, int*) override { return E_NOTIMPL; }
  HRESULT GetTemplateInfo(int package, int scheme, SAFEARRAY** texts, SAFEARRAY** numbers,
                          SAFEARRAY** groups) override {
    if (package != 0 || scheme != 0) return E_FAIL;
    *texts = SafeArrayCreateVector(VT_BSTR, 0, 0);
    *numbers = SafeArrayCreateVector(VT_I4, 0, 0);
    *groups = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    BSTR* elements = nullptr;
    SafeArrayAccessData(*groups, reinterpret_cast<void**>(&elements));
    for (std::size_t i = 0; i < names.size(); ++i) elements[i] = plat::AllocBstr(names[i]);
    SafeArrayUnaccessData(*groups);
    return S_OK;
  }
  HRESULT GetThemeData(int, const char16_t*, void**, int*) override { return E_NOTIMPL; }
  HRESULT SelectTheme(const char16_t*, int) override { return E_NOTIMPL; }
  HRESULT GetCurrentTheme(const char16_t** fileName, int* package, int* scheme) override {
    *fileName = u"Test.ktp";
    *package = 0;
    *scheme = 0;
    return S_OK;
  }
  HRESULT PrepareShelfImages(int) override { return E_NOTIMPL; }
  HRESULT GenerateItemIcon(IKestruneRecord*, int, int, int*) override { return E_NOTIMPL; }
  HRESULT RenderTemplate(IKestruneRecord**, int, TEMPLATEKIND, char**) override { return E_NOTIMPL; }
  HRESULT ReleaseItemIcons(const std::int64_t*, int) override { return E_NOTIMPL; }
  HRESULT RenderItemPicture(IKestruneRecord* record, int format, void*, int, int width, int, BYTE** bytes,
                            int* size) override {
    ++renders;
    const char16_t* group = nullptr;
    if (format != ITEMPICTURE_BMP || FAILED(record->GetString(KFIELD_GROUP, &group)) || failing.count(group))
      return E_FAIL;
    const auto found = std::find(names.begin(), names.end(), std::u16string(group));
    QImage picture(width, 8, QImage::Format_RGB32);
    picture.fill(Colour(static_cast<int>(found - names.begin())));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    *size = static_cast<int>(encoded.size());
    *bytes = static_cast<BYTE*>(CoTaskMemAlloc(encoded.size()));
    std::copy(encoded.begin(), encoded.end(), *bytes);
    return S_OK;
  }
};

}  // namespace kestruneui::panes::test
