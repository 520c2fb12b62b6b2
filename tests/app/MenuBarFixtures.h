// What the tests of the main window's menu bar share: the popup titles of the
// main menu and of the image window's reduced and full menus, the titles a
// bar shows, and a document window of a kind without menus of its own.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/PWindow.h"

inline const std::vector<std::string> kMainTitles = {"&Datei  ", "Daten&sätze  ", "F&ilter  ", "&Math  ",
                                                     "A&nalytik", "     &Ebene", "&Fenster", "&Hilfe"};
inline const std::vector<std::string> kReducedTitles = {"&Datei  ", "&Bearbeiten  ", "&Nachbearbeitung", "&Makro  ",
                                                        "&Ansicht           ", "     &Ebene", "&Fenster", "&Hilfe"};
inline const std::vector<std::string> kFullTitles = {"&Datei  ", "&Bearbeiten  ", "&Nachbearbeitung", "&Capture  ",
                                                     "&Makro  ", "&Ansicht           ", "     &Ebene", "&Fenster",
                                                     "&Hilfe"};

// The popup titles of the main menu bar (the layer items are no popups).
inline std::vector<std::string> PopupTitles(QMenuBar* bar)
{
    std::vector<std::string> out;
    for (QAction* a : bar->actions())
        if (a->menu())
            out.push_back(FromQ(a->text()));
    return out;
}

// A document window of another kind, which brings no menu of its own.
class PlainView : public QLabel, public PWindow {
public:
    PlainView() : QLabel("Daten"), PWindow(this) {}
};
