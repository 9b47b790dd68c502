#pragma once
// The program's message boxes: MessageBoxW of components without a window
// shows a Qt message box.
namespace kestrune {
void InstallQtMessageBox();
}
