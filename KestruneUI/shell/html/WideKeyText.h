#pragma once
// Characters beyond 16 bits (emoji) typed into a web view's page. The web
// engine takes a key press's character from a 16-bit code, so such a
// character reached the page as another, private-use one (U+1F600 as
// U+F600). A key press that carries one reaches the page instead as the text
// an input method commits, which the engine passes on whole.
class QWebEngineView;

namespace kestruneui {

void KeepWideKeyText(QWebEngineView* view);

}  // namespace kestruneui
