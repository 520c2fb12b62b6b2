/*
 * Compares the main window's menus and keys with tables written out by hand. The fixture builds
 * the program's main window; its tests then read the bar titles, walk the popups to gather command
 * ids and texts, and look at enabled and checked states after the enablers have run. The
 * accelerator test needs no window and reads the key table directly. The popups are reached by
 * their position in the bar, so the title test also guards the indexes used by the others.
 */
#include "app/MainMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/QuelmoApp.h"
#include "platform/Commands.h"
#include "platform/Controls.h"

namespace ORV_UNITY_ID {

namespace {

struct Item {
    int id;
    std::string text;
};

// Every item with its owning path, walked depth first.
void Collect(QMenu* menu, std::vector<Item>& out, std::vector<std::string>& popups)
{
    for (QAction* a : menu->actions()) {
        // An action that owns a popup is recorded by title only and then descended into, so it
        // never appears among the items; separators are dropped.
        if (a->menu()) {
            popups.push_back(FromQ(a->text()));
            Collect(a->menu(), out, popups);
        } else if (!a->isSeparator()) {
            out.push_back({ActionCommandId(a), FromQ(a->text())});
        }
    }
}

// The menu texts of the command table, exactly.
const std::map<int, std::string>& Expected()
{
    // Built once, on the first call. A map holds one text per id, which is why 7441 and 7495, each
    // shown in two places with different texts, are left out and compared separately.
    static const std::map<int, std::string> table = [] {
        std::map<int, std::string> t = {
            {7110, "Projekt ö&ffnen...\tStrg+Shift+O"},
            {7111, "Projekt &neu anlegen\tStrg+Shift+N"},
            {7113, "&Neues Projekt nach Standard-Vorlage"},
            {7114, "&Vorlage für neues Projekt auswählen..."},
            {7115, "&Projekt als Standard-Vorlage speichern..."},
            {7116, "&Beim Start Standard-Vorlage laden"},
            {7117, "Projekt &speichern\tStrg+Shift+S"},
            {7118, "Projekt speichern &unter..."},
            {7119, "Pro&jektbeschreibung\tStrg+(Shift+) J"},
            {7120, ""},
            {7162, "Datei-&Info"},
            {7161, "Datensätze &laden...\tStrg+O"},
            {7163, "Datensätze speic&hern...\tStrg+S"},
            {7165, "A&utomatische Erkennung..."},
            {7170, "&Excel Arbeitsmappe..."},
            {7166, "&ASYST-Format..."},
            {7167, "&Textformate..."},
            {7168, "&Spire Kennlinien..."},
            {7169, "&Bilddatei..."},
            {7171, "Bi&närformat..."},
            {7172, "&Textformate..."},
            {7177, "&Excel Arbeitsmappe..."},
            {7173, "&Bilddateien..."},
            {7178, "&ASYST-Format..."},
            {7179, "&Plot-Objekt..."},
            {7181, "Befehlsdatei &ausführen...\tStrg+A"},
            {7185, "A&ktiver Datensatz...\tStrg+K"},
            {7186, "&Ausschnitt...\tStrg+A"},
            {7187, "&Eingabefenster...\tStrg+G"},
            {7189, "&Neue Datensätze..."},
            {7190, "Datensätze &löschen..."},
            {7191, "Datensätze verschie&ben..."},
            {7192, "&Verwaltung...\tStrg+W"},
            {7131, "&Mittelwert..."}, {7132, "M&edianfilter..."}, {7133, "Savitzky-&Golay..."},
            {7134, "&dY / dX"}, {7135, ".. I&nt (Y dX)"}, {7136, "&Integral Y(X)"},
            {7137, "&X und Y vertauschen"}, {7139, "X,Y(,Z) in X"}, {7140, "X,Y(,Z) in Y"},
            {7141, "X,Y,Z in Z"}, {7143, "Aufsteigend nach &X"}, {7144, "Aufsteigend nach &Y"},
            {7145, "Aufsteigend nach &Z"}, {7146, "&Fallend nach X"}, {7147, "F&allend nach Y"},
            {7148, "Fa&llend nach Z"}, {7149, "&Reihenfolge in X,Y(,Z) invertieren"},
            {7151, "Felder auf Aus- und Querschnitt reduzieren"},
            {7152, "&Grid in Koordinatenliste umwandeln, Reihe für Reihe"},
            {7153, "Grid in Koordinatenliste umwandeln, &Spalte für Spalte"},
            {7154, "&Koordinatenliste als Grid anordnen"},
            {7155, "Fehlende Z-Werte &interpolieren"},
            {7156, "Koordinatenliste auf Grid &umrechnen"},
            {7157, "&Dreiecksvermaschung"},
            {7414, "D1 = D2 &+ D3  (linear)"}, {7415, "D1 = D2 &- D3  (linear)"},
            {7416, "D1 = D2 &* D3  (linear)"}, {7417, "D1 = D2 &/ D3  (linear)"},
            {7419, "D1 = D2 &+ D3  (linear)"}, {7420, "D1 = D2 &- D3  (linear)"},
            {7421, "D1 = D2 &* D3  (linear)"}, {7422, "D1 = D2 &/ D3  (linear)"},
            {7423, "D1 = &Convolve (D2,D3)"}, {7424, "D1 = &Deconvolve (D2,D3)"},
            {7425, "&Reelle FFT (X2,Y2): D1=abs, D2=Re, D3=Im"},
            {7426, "In&verse reelle FFT (X2,Y2+iY3): D2=Re"},
            {7427, "&FFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"},
            {7428, "&iFFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"},
            {7430, "&0 (Alle)\tStrg+0"},
            {7452, "&Aktuelle Ebene leeren"}, {7462, "Alle (1..9)"},
            {7463, "Aktuelle Ebene &duplizieren oder reduzieren ..."},
            {7464, "&Fenster für diese Ebene auswählen ..."},
            {7465, "Fenster aus dieser Ebene &abwählen ..."},
            {7466, "Aktuelles Fenster du&plizieren nach Ebene ..."},
            {7467, "Ebene &umbenennen ..."},
            {7491, "Status&zeile"},
            {7492, "&Datenansichtsfenster...\tStrg+Shift+D"},
            {7493, "B&ildbearbeitungsfenster\tStrg+Shift+I "},
            {7494, "&Befehlszeile\tStrg+(Shift+)B"},
            {7496, "&Plotfenster...\tStrg+Shift+P"},
            {7497, "&Editorfenster\tStrg+Shift+E"},
            {7498, "Op&tikfenster\tStrg+Shift+T"},
            {24310, "Beenden\tAlt+F4"},
        };
        // Three runs of layer items whose ids differ only in their base. For k = 3 these are 7433
        // with Strg+3, 7444 with Strg+Shift+3 and 7455 without a key.
        for (int k = 1; k <= 9; ++k) {
            std::string d = std::to_string(k);
            t[7430 + k] = "&" + d + "\tStrg+" + d;
            t[7441 + k] = "&" + d + "\tStrg+Shift+" + d;
            t[7452 + k] = "&" + d;
        }
        const char* fx[] = {"log (&X)", "10 ^ &X", "ln (&X)", "exp (&X)", "1 / &X", "sqr (&X)",
                            "sqrt (&X)", "abs (&X)", "sin (&X)", "cos (&X)", "tan (&X)",
                            "asin (&X)", "acos (&X)", "atan (&X)", "sinh (&X)", "cosh (&X)",
                            "tanh (&X)", "&X + const", "&X * const", "&X / const"};
        // Each function takes five ids, of which the first three are for X, Y and Z. For f = 1 and
        // c = 2 the id is 7302 + 5 + 2 = 7309 and the text "10 ^ &Z".
        for (int f = 0; f < 20; ++f) {
            for (int c = 0; c < 3; ++c) {
                std::string text = fx[f];
                // Every text in fx must contain "&X": if the search failed, npos + 1 would wrap to
                // 0 and the first character would be overwritten.
                text[text.find("&X") + 1] = "XYZ"[c];
                t[7302 + 5 * f + c] = text;
            }
        }
        return t;
    }();
    return table;
}

class MainMenuTest : public testing::Test {
protected:
    // googletest makes a new fixture for each test, so each one starts with its own program and a
    // freshly built menu bar.
    QuelmoApp app{{"orvanex"}};
    void SetUp() override { app.InitMainWindow(); }
    QMenuBar* Bar() { return app.Frame()->menuBar(); }
};

} // namespace

TEST_F(MainMenuTest, MenuBarTitlesAreExact)
{
    std::vector<std::string> titles;
    for (QAction* a : Bar()->actions())
        titles.push_back(FromQ(a->text()));
    // The padding spaces belong to the titles and are compared too. A popup added or moved here
    // also shifts the indexes 0, 1, 6 and 7 used in the tests below.
    const std::vector<std::string> expected = {"&Datei  ", "Daten&sätze  ", "F&ilter  ", "&Math  ",
                                               "A&nalytik", "     &Ebene", "&Fenster", "&Hilfe"};
    EXPECT_EQ(titles, expected);
}

TEST_F(MainMenuTest, EveryCommandOfTheTableIsPresentWithItsText)
{
    std::vector<Item> items;
    std::vector<std::string> popups;
    // Collect uses the menu without a null check, so every action in the bar has to own a popup at
    // this point.
    for (QAction* a : Bar()->actions())
        Collect(a->menu(), items, popups);
    std::map<int, int> seen;
    for (const Item& item : items) {
        auto it = Expected().find(item.id);
        // Items with ids outside the table are passed over; the test demands that the table is
        // covered, not that the menus hold nothing else.
        if (it == Expected().end())
            continue;
        ++seen[item.id];
        if (item.id != 7441 && item.id != 7495) {
            EXPECT_EQ(item.text, it->second) << item.id;
        }
    }
    // A command may occur in several places, hence at least once rather than exactly once. For an
    // id that was not met, seen[id] yields 0 and the check fails.
    for (const auto& [id, text] : Expected()) {
        EXPECT_GE(seen[id], 1) << id << " " << text;
    }
    // Both places of 7441 and of 7495 carry their own texts.
    std::vector<std::string> texts7441, texts7495;
    for (const Item& item : items) {
        if (item.id == 7441)
            texts7441.push_back(item.text);
        if (item.id == 7495)
            texts7495.push_back(item.text);
    }
    // The order is that of the depth-first walk, so moving either item in the menus can swap the
    // expected texts.
    EXPECT_EQ(texts7441, (std::vector<std::string>{
                             "Aktuelles Fenster aus der aktiven Ebene &entfernen\tStrg+Shift+0",
                             "&0 (Alle)\tStrg+Shift+0"}));
    EXPECT_EQ(texts7495, (std::vector<std::string>{"&Kurvenfits\tStrg+F", "Kurven&fit\tStrg+Shift+F"}));
    // The project menu sits at the top of the file menu; the window popup
    // carries the window-list anchor.
    QMenu* file = Bar()->actions()[0]->menu();
    EXPECT_EQ(FromQ(file->actions()[0]->text()), "Pro&jekt\tAlt-P");
    QMenu* windows = Bar()->actions()[6]->menu();
    // The anchor has to be the last action of the window popup, not merely present in it.
    EXPECT_EQ(ActionCommandId(windows->actions().last()), kMoreWindowsId);
    EXPECT_EQ(FromQ(windows->actions().last()->text()), "&Weitere Fenster");
    // Popup titles have no entry in the command table, so these are looked up by text, at any
    // depth and in any order.
    for (const char* popup : {"I&nterpolation", "&Extrapolation", "Ebene &leeren", "&Äquidistant",
                              "&Sortieren", "&Umformen", "Projekt-&Vorlage",
                              "Aktuelles Fenster &verschieben nach Ebene"})
        EXPECT_NE(std::find(popups.begin(), popups.end(), popup), popups.end()) << popup;
}

TEST_F(MainMenuTest, CommandsOfLaterPartsAreShownDisabled)
{
    QMenu* data = Bar()->actions()[1]->menu();
    QMenu* windows = Bar()->actions()[6]->menu();
    QMenu* help = Bar()->actions()[7]->menu();
    // The popups are not opened in this test, so the enablers are run by hand before any state is
    // read.
    for (QMenu* m : {data, windows, help})
        RunMenuEnablers(m, app.Frame());
    // Searches only the popup's direct items, not its submenus. The return type is spelled out
    // because QAction* and nullptr would otherwise be deduced as two different types.
    auto find = [](QMenu* m, int id) -> QAction* {
        for (QAction* a : m->actions())
            if (ActionCommandId(a) == id)
                return a;
        return nullptr;
    };
    ASSERT_TRUE(find(data, 7192));
    EXPECT_TRUE(find(data, 7192)->isEnabled());
    EXPECT_FALSE(find(data, 7192)->isChecked());
    EXPECT_FALSE(find(windows, 7498)->isEnabled());
    EXPECT_TRUE(find(windows, 7491)->isEnabled());
    EXPECT_TRUE(find(windows, 7491)->isChecked());
    EXPECT_TRUE(find(help, 11705)->isEnabled());
    // The older help system can be chosen; each run starts with HTML help.
    EXPECT_TRUE(find(help, 11704)->isEnabled());
    EXPECT_FALSE(find(help, 11704)->isChecked());
}

TEST(MainAccelerators, MapKeysToTheirCommands)
{
    // Kept as int so that combining them with a key gives a plain int, comparable with the key
    // stored in the accelerator.
    const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
    std::map<int, int> keys;
    for (const Accelerator& a : MainAccelerators()) {
        // Checked before the assignment, since a second entry for the same key would silently
        // replace the first in the map.
        EXPECT_EQ(keys.count(a.key), 0u) << "twice: " << a.key;
        keys[a.key] = a.command;
    }
    // A key missing from the table reads as 0 here and so fails the comparison.
    EXPECT_EQ(keys[C | Qt::Key_O], 7161);
    EXPECT_EQ(keys[C | S | Qt::Key_F], 7495);
    EXPECT_EQ(keys[C | S | Qt::Key_G], 7187);
    EXPECT_EQ(keys[C | Qt::Key_V], 6675);
    EXPECT_EQ(keys[A | Qt::Key_P], 7121);
    EXPECT_EQ(keys[A | Qt::Key_1], 7010);
    EXPECT_EQ(keys[A | Qt::Key_0], 7019);
    // The layer keys follow the menu ids: 7430 + 9 with Ctrl, 7441 + 9 with Ctrl+Shift.
    EXPECT_EQ(keys[C | Qt::Key_9], 7439);
    EXPECT_EQ(keys[C | S | Qt::Key_9], 7450);
    // Ctrl+F must stay unbound, while Ctrl+Shift+F gives 7495; count looks the key up without
    // inserting it.
    EXPECT_EQ(keys.count(C | Qt::Key_F), 0u);
}

}  // namespace ORV_UNITY_ID
