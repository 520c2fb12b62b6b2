// The help system as the program's windows see it: the help launcher with its
// commands, the choice between the HTML help and the older help system with
// the fallbacks between them, the context help of a control through a help
// map, and the remembered topic of the message box on screen. A HelpPort
// carries out one call of one system: the Qt port opens HTML pages, tests
// record the calls.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// One pair of a help map {control id, help topic}; a map ends with id 0.
struct HelpMap {
    int32_t ctrlId;
    int32_t topic;
};

// Commands of ShowHelp.
enum : int {
    HELP_CONTEXT = 1,       // data = the topic
    HELP_QUIT = 2,          // closes the help viewer
    HELP_CONTENTS = 3,
    HELP_CONTEXTMENU = 10,  // data = a HelpMap, looked up with the window's id
    HELP_FINDER = 11,
    HELP_WM_HELP = 12,      // the same, for a help request on a control
    HELP_KEY = 257,         // data = the keyword text
    HELP_CHOOSESYSTEM = 34567, // data 0 asks (true = older system), else toggles
};

// Commands of the HTML help the launcher translates its commands into.
enum : int {
    HH_DISPLAY_TOPIC = 0,
    HH_DISPLAY_TOC = 1,
    HH_KEYWORD_LOOKUP = 13,
    HH_HELP_CONTEXT = 15,
    HH_TP_HELP_CONTEXTMENU = 16,
    HH_TP_HELP_WM_HELP = 17,
    HH_CLOSE_ALL = 18,
};

enum class HelpSystem { Html, Old };

// One call of a help system: its file, its command (for the HTML help the
// translated one), the topic and the keyword where the command has them. A
// null window stands for the desktop.
struct HelpCall {
    HelpSystem system = HelpSystem::Html;
    std::string file;
    int command = 0;
    int topic = 0;
    std::string keyword;
};

// The topic of a control in a map ended by id 0; 0 when it has none.
int32_t HelpMapTopic(const HelpMap* map, int ctrlId);

class HelpPort {
public:
    virtual ~HelpPort() = default;
    // Carries out the call; false when the help could not be shown.
    virtual bool Call(QWidget* window, const HelpCall& call) = 0;
};

// The program's help: the Qt one unless another was installed.
HelpPort& AppHelp();
// Installs a help port (null restores the Qt one); returns the previous one.
HelpPort* SetAppHelp(HelpPort* port);

// The help files: the program's folder, the product name and ".chm" or
// ".hlp". The folder can be set (tests); empty: the program's own.
std::string HelpFileName(HelpSystem system);
void SetHelpFolder(const std::string& folder);
// Whether the older help system is chosen (the start of each run: no).
bool OldHelpSelected();
void SelectOldHelp(bool on);

// The help launcher: commands as above, with the fallbacks and questions
// between the two systems; true when the help system took the request.
bool ShowHelp(QWidget* window, int command, intptr_t data);
// Opens a topic for the window; nothing for topic 0.
void ShowHelpTopic(QWidget* window, int topic);
// F1 in a text: the word of letters and digits at or before position is
// looked up as a keyword; without one the topic is shown (not 0).
void ShowHelpForWord(QWidget* window, int topic, const std::string& text, int position);

// The topic of the message box about to be shown (0 = none); it stays until
// the next call. ShowMessageBoxHelp opens it (nothing for 0).
void SetMessageBoxHelpTopic(int topic);
int MessageBoxHelpTopic();
void ShowMessageBoxHelp(QWidget* window);

// The program's current help context (0 = none).
void SetCurrentHelpContext(int topic);
int CurrentHelpContext();
