// The help launcher and the application's help state (see HelpPort.h).
#include "platform/HelpPort.h"

#include "platform/Controls.h"
#include "platform/QtHelpPort.h"

#include <QWidget>

namespace {
HelpPort* g_help = nullptr;
int g_messageBoxTopic = 0;
int g_currentContext = 0;
} // namespace

int32_t HelpMapTopic(const HelpMap* map, int ctrlId)
{
    for (; map && map->ctrlId != 0; ++map)
        if (map->ctrlId == ctrlId)
            return map->topic;
    return 0;
}

HelpPort& AppHelp()
{
    static QtHelpPort qtHelp;
    return g_help ? *g_help : qtHelp;
}

HelpPort* SetAppHelp(HelpPort* port)
{
    HelpPort* previous = g_help;
    g_help = port;
    return previous;
}

bool ShowHelp(QWidget* window, int command, intptr_t data)
{
    int topic = 0;
    if (command == HELP_CONTEXT)
        topic = static_cast<int>(data);
    else if (command == HELP_CONTEXTMENU || command == HELP_WM_HELP)
        topic = HelpMapTopic(reinterpret_cast<const HelpMap*>(data), CtrlId(window));
    else
        return false;
    if (topic == 0)
        return false;
    return AppHelp().OpenTopic(window, topic, command);
}

void ShowHelpTopic(QWidget* window, int topic)
{
    if (topic != 0)
        ShowHelp(window, HELP_CONTEXT, topic);
}

void SetMessageBoxHelpTopic(int topic) { g_messageBoxTopic = topic; }

int MessageBoxHelpTopic() { return g_messageBoxTopic; }

void ShowMessageBoxHelp(QWidget* window) { ShowHelpTopic(window, g_messageBoxTopic); }

void SetCurrentHelpContext(int topic) { g_currentContext = topic; }

int CurrentHelpContext() { return g_currentContext; }
