// Small services windows and dialogs use to reach the main window and the
// client: sending or posting to either, the busy text of the status bar,
// menus loaded once, and the change of a parameter block reported to the
// client.
#pragma once

#include <cstdint>

class ParamBlock;
class QMenu;
class QWidget;

// Flags of SendToMainWindow.
enum : int {
    STM_POST = 1,    // post (result 1 when posted) instead of sending
    STM_CLIENT = 2,  // to the main window's MDI client
};

// The main window, or its MDI client with STM_CLIENT; null when there is none.
QWidget* MainWindowTarget(int flags);
// Sends (or with STM_POST posts) to the main window or its client; 0 when
// there is no target. The window argument only names the sender.
intptr_t SendToMainWindow(QWidget* window, unsigned msg, uintptr_t wParam, intptr_t lParam, int flags);
// The busy text in the status bar (UM_STATUSTEXT code 2); the posted message
// owns a copy of the text. The sent one shows at once, while a long job that
// keeps the event loop waiting (a project loading) is still running.
void PostBusyText(QWidget* window, const char* text);
void SendBusyText(QWidget* window, const char* text);

// Loads the menu the first time and keeps it in held; later calls return it.
QMenu* LoadMenuOnce(QMenu*& held, int menuId);
void DestroyHeldMenu(QMenu*& held);

// Reports the block to the client as a window event (ClientServices) unless
// it is null or empty, or, without force, its data equal the copy's; the copy
// takes the block first. True when reported.
bool SendParamBlockChange(QWidget* window, const ParamBlock* block, ParamBlock& copy, bool force);
