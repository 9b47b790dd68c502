#pragma once
// Messages and timers of the HTML item view and its popups, and the pages
// they ask for.
#include "KestrunePseudoUrl.h"
#include "platform/ui/messages.h"

namespace kestruneui {

// Messages of CCtlHtml (numbered for the receiving control).
constexpr UINT UWM_HTML_INIT = 0x1401;
constexpr UINT UWM_HTML_REFRESH = 0x1402;
constexpr UINT UWM_HTML_SHOWIMPORTRESULT = 0x1403;
constexpr UINT UWM_HTML_UIDEACTIVATE = 0x1404;
constexpr UINT UWM_HTML_SETVIEWMODE = 0x1405;
constexpr UINT UWM_HTML_SHOWSTARTPAGE = 0x1406;
constexpr UINT UWM_HTML_PLAYMUSIC = 0x1407;
constexpr UINT UWM_HTML_PLAYVIDEO = 0x1408;
constexpr UINT UWM_HTML_OPENITEMWINDOW = 0x1409;  // lParam: address of a 64-bit record id
// Message of CPopupHtml.
constexpr UINT UWM_POPUP_INIT = 0x1401;
// Message of the item sheets, sent after a selection change.
constexpr UINT UWM_SHEET_REFRESH = 0x1402;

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
constexpr UINT IDS_POPUP_TITLESUFFIX = 3907;
constexpr UINT IDI_POPUP = 224;

}  // namespace kestruneui
