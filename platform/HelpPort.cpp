// The help launcher and the application's help state (see HelpPort.h).
#include "platform/HelpPort.h"
#include "platform/HelpArgument.h"

#include <QCoreApplication>
#include <QWidget>
#include <cctype>
#include <filesystem>

#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/QtHelpPort.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"

namespace {
// Turns the program's help commands into calls on a help port and changes between two help systems
// when one fails. ShowHelp hands a command to CallChosen, where MakeCall fills a HelpCall for the
// system g_oldHelp selects and AppHelp() supplies the port that takes it. After a failed call
// ShowHelp may flip g_oldHelp and try once more. The variables here are shared without a lock, and
// a switch made for one request holds for later ones.
HelpPort* g_help = nullptr;
int g_messageBoxTopic = 0;
int g_currentContext = 0;
bool g_oldHelp = false;
std::string g_folder;

const char* const kHelpErrorCaption = "Fehler beim Starten der Hilfe:";

std::string ProgramFolder()
{
    return g_folder.empty() ? FromQ(QCoreApplication::applicationDirPath()) : g_folder;
}

// The call of the chosen system for a command of the program; false when the
// HTML help cannot take it (context help of a window without control id).
bool MakeCall(QWidget*& window, int command, const HelpArgument& data, HelpCall& call)
{
    call.system = g_oldHelp ? HelpSystem::Old : HelpSystem::Html;
    call.file = HelpFileName(call.system);
    call.command = command;
    const bool mapped = command == HELP_CONTEXTMENU || command == HELP_WM_HELP;
    const int ctrlId = window ? CtrlId(window) : 0;
    if (mapped)
        call.topic = HelpMapTopic(data.map, ctrlId);
    else if (command == HELP_KEY)
        call.keyword = data.keyword ? data.keyword : "";
    else
        call.topic = static_cast<int>(data.number);
    // The older system gets the program's own command number and the window as given; the
    // translation below is for HTML help alone.
    if (g_oldHelp)
        return true;
    switch (command) {
    // window refers to CallChosen's local pointer, so clearing it affects this call only: ShowHelp
    // keeps its own window for the retry and the message boxes.
    case HELP_CONTEXT: call.command = HH_HELP_CONTEXT; window = nullptr; return true;
    case HELP_QUIT: call.command = HH_CLOSE_ALL; return true;
    case HELP_CONTENTS: call.command = HH_DISPLAY_TOC; window = nullptr; return true;
    // Id 0 makes the call fail before it reaches a port, which ShowHelp treats like any other
    // failed call.
    case HELP_CONTEXTMENU: call.command = HH_TP_HELP_CONTEXTMENU; return ctrlId != 0;
    case HELP_FINDER: call.command = HH_DISPLAY_TOPIC; return true;
    case HELP_WM_HELP:
        if (ctrlId != 0) {
            call.command = HH_TP_HELP_WM_HELP;
        } else {
            // With id 0 the map lookup gave topic 0, so a fixed topic is opened as an ordinary
            // context call.
            call.command = HH_HELP_CONTEXT;
            call.topic = 5011;
            window = nullptr;
        }
        return true;
    case HELP_KEY: call.command = HH_KEYWORD_LOOKUP; window = nullptr; return true;
    default: call.command = HH_DISPLAY_TOC; return true;
    }
}

bool CallChosen(QWidget* window, int command, const HelpArgument& data)
{
    HelpCall call;
    QWidget* target = window;
    if (!MakeCall(target, command, data, call))
        return false;
    return AppHelp().Call(target, call);
}

} // namespace

// A null map and id 0 both give 0, and of duplicate ids the first pair wins. With {101, 7}, {0, 0}
// id 101 gives 7 and id 102 gives 0.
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
    // The port is not owned here: it has to stay alive until another is installed. A null previous
    // means the Qt port was in use.
    HelpPort* previous = g_help;
    g_help = port;
    return previous;
}

std::string HelpFileName(HelpSystem system)
{
    std::string name = ProgramFolder() + "/" + GetProductName() + (system == HelpSystem::Old ? ".hlp" : ".chm");
    // The cut takes bytes from the end: a 270-byte path loses its last 11, extension included.
    return name.substr(0, 259);
}

void SetHelpFolder(const std::string& folder) { g_folder = folder; }

bool OldHelpSelected() { return g_oldHelp; }

void SelectOldHelp(bool on) { g_oldHelp = on; }

bool ShowHelp(QWidget* window, int command, intptr_t number)
{
    return ShowHelp(window, command, HelpArgument{number});
}

bool ShowHelp(QWidget* window, int command, const HelpArgument& data)
{
    if (command == HELP_CHOOSESYSTEM) {
        if (data.number == 0)
            return g_oldHelp;
        // Has to run before the flag flips, since CallChosen picks the system from g_oldHelp and
        // would otherwise close the other one.
        CallChosen(window, HELP_QUIT, {});
        g_oldHelp = !g_oldHelp;
        // Opening the contents is the trial of the older system, and a failure reverts the choice.
        // Without a window nothing is tried.
        if (g_oldHelp && window && !CallChosen(window, HELP_CONTENTS, {}))
            g_oldHelp = false;
        return g_oldHelp;
    }
    if (command == HELP_QUIT) {
        CallChosen(window, command, data); // closing never counts as shown
        return false;
    }
    if (CallChosen(window, command, data))
        return true;
    // First failure: the older system falls back to HTML help silently, HTML
    // help asks whether the older system is to be tried.
    if (g_oldHelp) {
        g_oldHelp = false;
    } else {
        const std::string chm = HelpFileName(HelpSystem::Html);
        std::error_code ec;
        const bool exists = std::filesystem::exists(chm, ec);
        // Without the older system's file too, its Yes could only fail: the
        // files are named as missing, by the program's name alone.
        if (!exists && !std::filesystem::exists(HelpFileName(HelpSystem::Old), ec)) {
            const std::string missing =
                std::string("Die Hilfedatei ") + GetProductName() + ".chm (oder .hlp) ist nicht vorhanden!";
            AppPrompts().MessageBox(window, missing, kHelpErrorCaption, MB_OK | MB_ICONERROR);
            return false;
        }
        const std::string text = "Die Hilfedatei " + chm +
                                 (exists ? " konnte nicht geöffnet werden\n oder enthält das gesuchte Thema nicht!"
                                         : " ist nicht vorhanden!") +
                                 "\nSoll stattdessen das alte Hilfesystem verwendet werden?";
        if (AppPrompts().MessageBox(window, text, kHelpErrorCaption, MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
        g_oldHelp = true;
    }
    // MakeCall starts again from the original command and window, now for the other system. The
    // flag keeps its new value even if this fails too.
    if (CallChosen(window, command, data))
        return true;
    AppPrompts().MessageBox(window,
                            "Die Hilfedatei " + ProgramFolder() + "/" + GetProductName() +
                                ".chm (oder .hlp) ist nicht vorhanden!",
                            kHelpErrorCaption, MB_OK | MB_ICONERROR);
    return false;
}

void ShowHelpTopic(QWidget* window, int topic)
{
    if (topic != 0)
        ShowHelp(window, HELP_CONTEXT, topic);
}

void ShowHelpForWord(QWidget* window, int topic, const std::string& text, int position)
{
    const auto isWordChar = [&](int i) {
        if (i < 0 || i >= static_cast<int>(text.size()))
            return false;
        // Bytes of multi-byte characters count as letters (umlauts).
        const unsigned char c = static_cast<unsigned char>(text[static_cast<size_t>(i)]);
        return std::isalnum(c) || c >= 0x80;
    };
    if (position >= 0 && position <= static_cast<int>(text.size()) && (isWordChar(position - 1) || isWordChar(position))) {
        // In "ab cd" position 2 lies just after b: begin walks back to 0, end stays at 2, and the
        // word is "ab". Position 3 gives "cd".
        int begin = position;
        while (isWordChar(begin - 1))
            --begin;
        int end = position;
        while (isWordChar(end))
            ++end;
        const std::string word = text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
        if (!word.empty()) {
            // The pointer into word suffices because MakeCall copies the keyword. A failed lookup
            // does not go on to the topic.
            ShowHelp(window, HELP_KEY, HelpArgument{0, nullptr, word.c_str()});
            return;
        }
    }
    ShowHelpTopic(window, topic);
}

void SetMessageBoxHelpTopic(int topic) { g_messageBoxTopic = topic; }

int MessageBoxHelpTopic() { return g_messageBoxTopic; }

void ShowMessageBoxHelp(QWidget* window) { ShowHelpTopic(window, g_messageBoxTopic); }

void SetCurrentHelpContext(int topic) { g_currentContext = topic; }

int CurrentHelpContext() { return g_currentContext; }
