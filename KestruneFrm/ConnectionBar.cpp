/*
 * Polls the data layer's connection state and turns each change into a shown or hidden bar and one
 * call to the owner. The constructor builds the bar hidden and starts the timer; Poll then
 * compares the state with m_lost and acts only when they differ. The retry button just asks the
 * layer to reconnect, and the bar goes away when a later poll finds the connection back.
 */
#include "ConnectionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "FrameTexts.h"
#include "KestruneRes/ResourceIds.h"
#include "platform/format.h"
#include "platform/resource.h"
#include "platform/text.h"

namespace kestrunefrm {
namespace {

constexpr int kPollMs = 250;

}  // namespace

CConnectionBar::CConnectionBar(QWidget* parent, IKestruneDataLayer* layer, HMODULE resources,
                               std::function<void(bool)> changed)
    : QFrame(parent), m_layer(layer), m_resources(resources), m_changed(std::move(changed)),
      m_text(new QLabel(this)), m_retry(new QPushButton(this)) {
  setObjectName(QStringLiteral("Kestrune_ConnectionBar"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xFF, 0xF4, 0xCE));
  colours.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
  setPalette(colours);
  setFrameShape(QFrame::StyledPanel);
  m_text->setObjectName(QStringLiteral("Kestrune_ConnectionText"));
  m_text->setWordWrap(true);
  m_retry->setText(QString::fromStdU16String(plat::LoadResString(m_resources, IDS_CONNECTION_RETRY)));
  m_retry->setFocusPolicy(Qt::NoFocus);  // typing goes on where it was
  auto* row = new QHBoxLayout(this);
  row->addWidget(m_text, 1);
  row->addWidget(m_retry);
  connect(m_retry, &QPushButton::clicked, this, [this] {
    if (m_layer) m_layer->Reconnect();
  });
  hide();
  m_poll.setInterval(kPollMs);
  connect(&m_poll, &QTimer::timeout, this, &CConnectionBar::Poll);
  m_poll.start();
}

void CConnectionBar::Poll() {
  int state = LIBRARY_CONNECTED;
  // A state that can't be read leaves the bar as it is.
  if (!m_layer || FAILED(m_layer->GetConnectionState(&state))) return;
  const bool lost = state == LIBRARY_CONNECTION_LOST;
  if (lost == m_lost) return;
  m_lost = lost;
  if (lost) {
    const char16_t* connection = nullptr;
    const std::u16string server = ServerName(SUCCEEDED(m_layer->GetConnectionString(&connection)) && connection
                                                 ? std::u16string_view(connection)
                                                 : std::u16string_view());
    std::u16string text;
    const std::u16string format = plat::LoadResString(m_resources, IDS_CONNECTION_LOST);
    // If the server's name can't be put in, the unfilled text is shown rather than an empty bar.
    if (!plat::Format(text, format, server.c_str())) text = format;
    m_text->setText(QString::fromStdU16String(text));
  }
  setVisible(lost);
  // Called last, so Lost() and the bar already agree with the value passed. The function must not
  // be empty, as calling an empty one throws.
  m_changed(lost);
}

}  // namespace kestrunefrm
