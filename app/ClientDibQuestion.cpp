// The bitmap conversion's question over the client's window (see
// ClientDibQuestion.h).
#include "app/ClientDibQuestion.h"

#include <QWidget>

#include "platform/WinDefs.h"
#include "ui/ControlFuncs.h"

bool ClientDibQuestion::AskYesNo(const char* text, const char* caption, int helpTopic)
{
    return MsgBoxHelp(window_, helpTopic, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}
