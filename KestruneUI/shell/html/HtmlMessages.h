#pragma once
// Messages and timers of the HTML item view and its popups, and the pages
// they ask for.
#include "IKestruneCtlPool.h"
#include "KestrunePseudoUrl.h"
#include "platform/ui/messages.h"
#include "KestruneRes/ResourceIds.h"

namespace kestruneui {

// The view's messages (UWM_HTML_*) and the sheets' UWM_SHEET_REFRESH are
// in IKestruneCtlPool.h with every private control message.
// Message of CPopupHtml.
constexpr UINT UWM_POPUP_INIT = 0x1401;

constexpr UINT_PTR TIMERID_HTMLPAGE = 10;
constexpr UINT_PTR TIMERID_HTMLSHEETS = 11;
constexpr UINT kHtmlPageDelayMs = 30;
constexpr UINT kHtmlSheetsDelayMs = 60;

// Pages of the views.
constexpr const char* kSelectedItemsUrl =
    DATA_SERVER_ADDRESS "retrieve/?output=html&style=currenttheme&range=&records=selected&recordtype=item";
constexpr const char* kImportResultsUrl =
    DATA_SERVER_ADDRESS "retrieve/?output=html&style=currenttheme&range=&records=importresult&recordtype=item";
constexpr const char* kItemUrlPrefix = DATA_SERVER_ADDRESS "retrieve/?output=html&style=currenttheme&range=&records=id[";
constexpr const char* kItemUrlSuffix = "]&recordtype=item";
constexpr const char* kStartPageUrl = DATA_SERVER_ADDRESS "retrieve/res/index-l.html";
constexpr const char* kMusicPageUrl = DATA_SERVER_ADDRESS "retrieve/?output=html&style=playmusic&elevatedzone";
constexpr const char* kVideoPageUrl = DATA_SERVER_ADDRESS "retrieve/?output=html&style=playvideo&elevatedzone";
constexpr const char* kEmptyPageUrl = DATA_SERVER_ADDRESS "retrieve/res/error-selempty.htm";

// Resources of the popups: the title suffix and the window icon (a PNG).
constexpr UINT IDI_POPUP = 224;

}  // namespace kestruneui
