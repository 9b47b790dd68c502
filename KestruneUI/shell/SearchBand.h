#pragma once
// The search band in the frame's caption: the search edit over the skinned
// edit background, the engine icon, the clear and engine buttons. Typing
// starts a library search one second after the last change; with a web
// engine chosen, Enter opens the engine's address with the text instead.
#include <QUrl>
#include <QWidget>

#include <functional>

#include "platform/ui/messages.h"

namespace kestruneui {

constexpr UINT ID_SEARCH_LIBRARY = 40130;
constexpr UINT ID_SEARCH_WEB = 40131;
constexpr UINT ID_SEARCH_FILMDB = 40132;
constexpr UINT ID_SEARCH_STORE = 40133;
constexpr UINT IDC_SEARCH_CLEAR = 998;
constexpr UINT IDC_SEARCH_DROP = 999;

// The web search of engine 1-3 for the text: the engine's fixed https address
// followed by the text percent-encoded as UTF-8 for a query, spaces as "+".
// Empty for engine 0, another engine or an empty text.
QUrl WebSearchUrl(int engine, const QString& text);

// The seam through which web searches open addresses (the desktop's browser
// by default); answers the opener it replaces.
using UrlOpener = std::function<void(const QUrl&)>;
UrlOpener SetUrlOpener(UrlOpener opener);

QWidget* MakeSearchBand(QWidget* parent);

}  // namespace kestruneui
