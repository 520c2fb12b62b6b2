// The message, command and message-box numbers the program's windows exchange.
// They keep the values the program was designed with, so stored settings,
// help maps and command ids stay meaningful.
#pragma once

#include <cstdint>

// Window messages (the program's own numbers live with their owners).
enum : unsigned {
    WM_KEYDOWN = 0x0100,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_HELP = 0x0053,
    WM_CONTEXTMENU = 0x007B,
};

// Standard control ids; message boxes answer with the id of the button.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
    IDHELP = 9,
};

// Message-box styles: the button set in the low 4 bits, the icon in the next 4.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    // The box stays above every other window, also those of other programs,
    // until it is answered.
    MB_SYSTEMMODAL = 0x1000,
    MB_HELP = 0x4000,
};

// Notification codes of list and combo boxes and buttons.
enum : int {
    BN_CLICKED = 0,
    LBN_SELCHANGE = 1,
    CBN_SELCHANGE = 1,
    CBN_SELENDOK = 9,
};

// wParam of WM_COMMAND: the id in the low word, the notification in the high.
inline uintptr_t MakeCommandParam(int id, int code)
{
    return (static_cast<uintptr_t>(static_cast<uint16_t>(code)) << 16) | static_cast<uint16_t>(id);
}
