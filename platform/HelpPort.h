// The help system as the program's windows see it: open a help topic, the
// context help of a control through a help map, and the remembered topic of
// the message box on screen. The Qt port opens HTML pages; tests record topics.
#pragma once

#include <cstdint>

class QWidget;

// One pair of a help map {control id, help topic}; a map ends with id 0.
struct HelpMap {
    int32_t ctrlId;
    int32_t topic;
};

// Commands of ShowHelp.
enum : int {
    HELP_CONTEXT = 1,       // data = the topic
    HELP_CONTEXTMENU = 10,  // data = a HelpMap, looked up with the window's id
    HELP_WM_HELP = 12,      // the same, for a help request on a control
};

// The topic of a control in a map ended by id 0; 0 when it has none.
int32_t HelpMapTopic(const HelpMap* map, int ctrlId);

class HelpPort {
public:
    virtual ~HelpPort() = default;
    // Opens one topic for the window; false when the help could not be shown.
    virtual bool OpenTopic(QWidget* window, int topic, int command) = 0;
};

// The program's help: the Qt one unless another was installed.
HelpPort& AppHelp();
// Installs a help port (null restores the Qt one); returns the previous one.
HelpPort* SetAppHelp(HelpPort* port);

// The help launcher: command 1 opens topic data; commands 10 and 12 look the
// window's control id up in the HelpMap that data points to.
bool ShowHelp(QWidget* window, int command, intptr_t data);
// Opens a topic for the window; nothing for topic 0.
void ShowHelpTopic(QWidget* window, int topic);

// The topic of the message box about to be shown (0 = none); it stays until
// the next call. ShowMessageBoxHelp opens it (nothing for 0).
void SetMessageBoxHelpTopic(int topic);
int MessageBoxHelpTopic();
void ShowMessageBoxHelp(QWidget* window);

// The program's current help context (0 = none).
void SetCurrentHelpContext(int topic);
int CurrentHelpContext();
