/*
 * Builds the popups of the fit window's menu bar from flat tables of rows. BuildFitMenu walks the
 * rows in order, Popup finds or makes each level of a row's path, and the command lands in the
 * innermost popup. Row order is thus menu order: a popup appears where its title is first named,
 * and later rows with the same path join it. Keys and status hints are kept in tables of their
 * own, so a changed command or item text may need a change there as well. The lookup functions
 * return views of static data that the caller need not free.
 */
#include "fit/win/FitMenus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>
#include <string>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "shell/PrinterSetup.h"

namespace {

// Menu 9300 (with a model) and 9301 (without); the popup titles as the
// menu resources pad them.
const FitMenuRow kFitMenusModelMenu[] = {
    {"&Datei  ", 9311, "Fit öffnen...\tStrg+O"},
    {"&Datei  ", 9312, "Fit speichern...\tStrg+S"},
    {"&Datei  ", 9313, "Fit speichern unter..."},
    {"&Datei  ", 9314, "Datei-&Info"},
    {"&Datei  ", 9315, "Fit&modell wählen"},
    {"&Datei  ", 9316, "Fitmodell &laden"},
    {"&Datei  |&Datenbasis", 9318, "&Aus Datei laden"},
    {"&Datei  |&Datenbasis", 9319, "&Datensatz kopieren"},
    {"&Datei  |&Datenbasis", 9320, "Datensatz &referenzieren"},
    {"&Datei  |E&xport", 9322, "&Fit in Datensatz exportieren"},
    {"&Datei  |E&xport", 9323, "D&ifferenz in Datensatz exportieren"},
    {"&Datei  |E&xport", 9324, "&Daten in Datensatz exportieren"},
    {"&Datei  |E&xport", 0, nullptr},
    {"&Datei  |E&xport", 9325, "&Plot-Objekt..."},
    {"&Datei  ", 0, nullptr},
    {"&Datei  ", 9330, "Plot&optionen..."},
    {"&Datei  ", 9331, "&Plot erstellen...\tStrg+P"},
    {"&Datei  ", 0, nullptr},
    {"&Datei  ", 9350, "Drucken..."},
    {"&Datei  ", 11714, "Drucker &einrichten..."},
    {"&Datei  ", 24310, "Beenden\tAlt+F4"},
    {"&Bearbeiten  ", 9358, "&Fitparameter...\tStrg+M"},
    {"&Bearbeiten  ", 9315, "Fit&modell wählen"},
    {"&Bearbeiten  ", 9359, "Fitf&unktion..."},
    {"&Bearbeiten  ", 9360, "&Gewichtung..."},
    {"&Bearbeiten  ", 9361, "&Ausschnitt...\tStrg+A"},
    {"&Bearbeiten  ", 9362, "Bes&chreibung..."},
    {"&Bearbeiten  |&Diagrammoptionen", 9364, "&Punktdichte\tStrg+U"},
    {"&Bearbeiten  |&Diagrammoptionen|Skalie&rung", 9366, "log (&X)"},
    {"&Bearbeiten  |&Diagrammoptionen|Skalie&rung", 9367, "log (&Y)"},
    {"&Bearbeiten  |&Diagrammoptionen", 9370, "&Grenzen anpassen"},
    {"&Bearbeiten  |&Diagrammoptionen", 9385, "Grenzen &exakt anpassen"},
    {"&Bearbeiten  |&Diagrammoptionen", 9371, "Grenzen &fixieren"},
    {"&Bearbeiten  |&Diagrammoptionen", 9373, "Achsen &skalieren..."},
    {"&Bearbeiten  |&Diagrammoptionen", 9374, "&Kurvendarstellung..."},
    {"&Bearbeiten  |&Diagrammoptionen", 9372, "&Layout automatisch"},
    {"&Bearbeiten  ", 0, nullptr},
    {"&Bearbeiten  |&Kopieren", 9377, "&Fitkurve"},
    {"&Bearbeiten  |&Kopieren", 9378, "D&ifferenzwerte"},
    {"&Bearbeiten  |&Kopieren", 9379, "&Datenwerte"},
    {"&Bearbeiten  |&Kopieren", 9380, "&Alles kopieren\tStrg+Shift+C"},
    {"&Bearbeiten  ", 9381, "&Einfügen"},
    {"&Anzeige                                                                    ", 9358, "&Fitparameter...\tStrg+M"},
    {"&Anzeige                                                                    ", 9382, "Fit&modell anzeigen"},
    {"&Anzeige                                                                    ", 9383, "Fit&kurve"},
    {"&Anzeige                                                                    ", 9384, "D&ifferenzkurve"},
    {"&Anzeige                                                                    ", 9370, "&Diagrammgrenzen anpassen"},
    {"&Anzeige                                                                    ", 9372, "&Layout automatisch"},
    {"&Anzeige                                                                    ", 9364, "&Punktdichte und Fitanzeigebereich...\tStrg+U"},
};

// Titles are compared in full, trailing blanks included. Rows of one popup must carry exactly the
// same padding, or a second popup of nearly the same name appears; the edit popup here is padded
// differently from the one in the model menu.
const FitMenuRow kPlainMenu[] = {
    {"&Datei  ", 9311, "Fit öffnen...\tStrg+O"},
    {"&Datei  ", 9314, "Datei-&Info"},
    {"&Datei  ", 9315, "Fit&modell wählen...\tStrg+M"},
    {"&Datei  ", 9316, "Fitmodell &laden"},
    {"&Datei  |&Datenbasis", 9318, "&Aus Datei laden"},
    {"&Datei  |&Datenbasis", 9319, "&Datensatz kopieren"},
    {"&Datei  |&Datenbasis", 9320, "Datensatz &referenzieren"},
    {"&Datei  ", 0, nullptr},
    {"&Datei  ", 11714, "Drucker &einrichten..."},
    {"&Datei  ", 24310, "Beenden\tAlt+F4"},
    {"&Bearbeiten                                                                                     ", 9315, "Fit&modell wählen...\tStrg+M"},
    {"&Bearbeiten                                                                                     ", 0, nullptr},
    {"&Bearbeiten                                                                                     ", 9381, "&Einfügen"},
};
// Held as plain int so that a modifier and a Qt key combine with | into the single int that
// FitMenuKey stores.
constexpr int C = Qt::CTRL;
constexpr int S = Qt::SHIFT;

// The part of an item text after the tab is written out separately from these entries, so changing
// a key means changing both. 9358 occurs in two popups but needs one entry.
const FitMenuKey kModelKeys[] = {
    {C | Qt::Key_O, 9311}, {C | Qt::Key_S, 9312}, {C | Qt::Key_P, 9331}, {C | Qt::Key_M, 9358},
    {C | Qt::Key_A, 9361}, {C | Qt::Key_U, 9364}, {C | S | Qt::Key_C, 9380},
};
// Ctrl+M chooses a model here but opens the fit parameters in the table above, so the keys have to
// change together with the menu.
const FitMenuKey kPlainKeys[] = {
    {C | Qt::Key_O, 9311},
    {C | Qt::Key_M, 9315},
};

struct Hint {
    int id;
    const char* text;
};
// Searched from the top by FitCommandHint, so the first entry of an id wins. The texts are UTF-8
// and are converted when they become status tips.
const Hint kHints[] = {
    {9311, "Fitdatei öffnen, Daten und Modell laden"},
    {9319, "Einen Datensatz als Basis für Kurvenfits kopieren"},
    {9332, "Fit- und Datenkurve einem Plot hinzufügen"},
    {9380, "Fitobjekt vollständig in die Zwischenablage kopieren"},
    {9381, "Fitobjekt, Daten oder Diagrammteile aus der Zwischenablage einfügen"},
    {9350, "Fitfenster direkt drucken"},
    {kPrinterSetupCommand, kPrinterSetupHint},
};

// The popup of that title below parent (a top-level popup of descr when
// parent is null), made when missing.
QMenu* Popup(MenuDescr& descr, QMenu* parent, QWidget* owner, const std::string& title)
{
    // The title keeps its & and its padding, since the comparisons below are made on the raw text.
    const QString t = ToQ(title);
    if (!parent) {
        // Only this descriptor's popups are searched, so each build makes its own set, even with
        // the same owner widget.
        for (QMenu* m : descr.popups)
            if (m->title() == t)
                return m;
        // The owner widget deletes the popup as its Qt child; the descriptor holds just a plain
        // pointer.
        descr.popups.push_back(new QMenu(t, owner));
        return descr.popups.back();
    }
    // Actions without a submenu are passed over, so a command with the same text as a popup is not
    // mistaken for it.
    for (QAction* a : parent->actions())
        if (a->menu() && a->text() == t)
            return a->menu();
    return parent->addMenu(t);
}

}  // namespace

// An id other than 9300 yields the plain menu; FitMenuKeys decides the same way, which keeps rows
// and keys matched.
std::span<const FitMenuRow> FitMenuRows(int menu)
{
    if (menu == kFitModelMenu)
        return kFitMenusModelMenu;
    return kPlainMenu;
}

std::span<const FitMenuKey> FitMenuKeys(int menu)
{
    if (menu == kFitModelMenu)
        return kModelKeys;
    return kPlainKeys;
}

const char* FitCommandHint(int id)
{
    for (const Hint& h : kHints)
        if (h.id == id)
            return h.text;
    return nullptr;
}

MenuDescr BuildFitMenu(int menu, QWidget* parent, PWindow* target)
{
    // The rows yield three top-level popups for 9300 and two for 9301. The groups set at the end
    // are fixed numbers, so a new top-level title in a table needs a change there too.
    MenuDescr descr;
    for (const FitMenuRow& row : FitMenuRows(menu)) {
        QMenu* popup = nullptr;
        const std::string path = row.popup;
        size_t start = 0;
        // Goes one level down per pass. For "&Datei  |E&xport" the separator is at 8: the first
        // pass takes characters 0 to 7 as the top-level popup, the second starts at 9, finds no
        // further separator and makes "E&xport" below it.
        for (;;) {
            const size_t sep = path.find('|', start);
            popup = Popup(descr, popup, parent, path.substr(start, sep == std::string::npos ? sep : sep - start));
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
        // Tested after the path is resolved, because the separator belongs in the innermost popup,
        // and before AddCommandItem, because such rows have a null text.
        if (row.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* a = AddCommandItem(popup, row.id, row.text, target);
        // A command listed in two popups gets an action in each, and both receive the hint.
        if (const char* hint = FitCommandHint(row.id))
            a->setStatusTip(QString::fromUtf8(hint));
    }
    // File and edit; the view as the container of 9300, none for 9301.
    descr.groups = {1, 1, menu == kFitModelMenu ? 1 : -1, -1, 0, 0};
    return descr;
}
