// Menu 7100 and accelerator table 7100 (see MainMenu.h). The menu is written
// as a table: a popup opens a level, End closes it, Sep is a separator.
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "platform/Commands.h"
#include "platform/Controls.h"

namespace {

enum class Kind { Item, Popup, End, Sep };

struct MenuEntry {
    Kind kind;
    int id;
    const char* text;
};

#define ITEM(id, text) {Kind::Item, id, text}
#define POPUP(text) {Kind::Popup, 0, text}
#define POPUP_ID(id, text) {Kind::Popup, id, text}
#define END {Kind::End, 0, nullptr}
#define SEP {Kind::Sep, 0, nullptr}

const MenuEntry kProjectMenu[] = {
    ITEM(7110, "Projekt ö&ffnen...\tStrg+Shift+O"),
    ITEM(7111, "Projekt &neu anlegen\tStrg+Shift+N"),
    POPUP("Projekt-&Vorlage"),
        ITEM(7113, "&Neues Projekt nach Standard-Vorlage"),
        ITEM(7114, "&Vorlage für neues Projekt auswählen..."),
        ITEM(7115, "&Projekt als Standard-Vorlage speichern..."),
        ITEM(7116, "&Beim Start Standard-Vorlage laden"),
    END,
    ITEM(7117, "Projekt &speichern\tStrg+Shift+S"),
    ITEM(7118, "Projekt speichern &unter..."),
    ITEM(7119, "Pro&jektbeschreibung\tStrg+(Shift+) J"),
    ITEM(7120, ""),
};

// The project popup is inserted at the top of "&Datei  " by BuildMainMenu.
const MenuEntry kMainMenu[] = {
    POPUP("&Datei  "),
        ITEM(7162, "Datei-&Info"),
        SEP,
        ITEM(7161, "Datensätze &laden...\tStrg+O"),
        ITEM(7163, "Datensätze speic&hern...\tStrg+S"),
        SEP,
        POPUP("&Import"),
            ITEM(7165, "A&utomatische Erkennung..."),
            SEP,
            ITEM(7170, "&Excel Arbeitsmappe..."),
            ITEM(7166, "&ASYST-Format..."),
            ITEM(7167, "&Textformate..."),
            ITEM(7168, "&Spire Kennlinien..."),
            ITEM(7169, "&Bilddatei..."),
            ITEM(7171, "Bi&närformat..."),
        END,
        POPUP("E&xport"),
            ITEM(7172, "&Textformate..."),
            ITEM(7177, "&Excel Arbeitsmappe..."),
            ITEM(7173, "&Bilddateien..."),
            ITEM(7178, "&ASYST-Format..."),
            ITEM(7179, "&Plot-Objekt..."),
        END,
        SEP,
        ITEM(7181, "Befehlsdatei &ausführen...\tStrg+A"),
        SEP,
        ITEM(11714, "D&rucker einrichten..."),
        SEP,
        ITEM(24310, "Beenden\tAlt+F4"),
    END,
    POPUP("Daten&sätze  "),
        ITEM(7185, "A&ktiver Datensatz...\tStrg+K"),
        ITEM(7186, "&Ausschnitt...\tStrg+A"),
        ITEM(7187, "&Eingabefenster...\tStrg+G"),
        SEP,
        ITEM(7189, "&Neue Datensätze..."),
        ITEM(7190, "Datensätze &löschen..."),
        ITEM(7191, "Datensätze verschie&ben..."),
        SEP,
        ITEM(7192, "&Verwaltung...\tStrg+W"),
    END,
    POPUP("F&ilter  "),
        ITEM(7131, "&Mittelwert..."),
        ITEM(7132, "M&edianfilter..."),
        ITEM(7133, "Savitzky-&Golay..."),
        POPUP_ID(7138, "&Äquidistant"),
            ITEM(7139, "X,Y(,Z) in X"),
            ITEM(7140, "X,Y(,Z) in Y"),
            ITEM(7141, "X,Y,Z in Z"),
        END,
        SEP,
        ITEM(7134, "&dY / dX"),
        ITEM(7135, ".. I&nt (Y dX)"),
        ITEM(7136, "&Integral Y(X)"),
        SEP,
        ITEM(7137, "&X und Y vertauschen"),
        POPUP_ID(7142, "&Sortieren"),
            ITEM(7143, "Aufsteigend nach &X"),
            ITEM(7144, "Aufsteigend nach &Y"),
            ITEM(7145, "Aufsteigend nach &Z"),
            ITEM(7146, "&Fallend nach X"),
            ITEM(7147, "F&allend nach Y"),
            ITEM(7148, "Fa&llend nach Z"),
            SEP,
            ITEM(7149, "&Reihenfolge in X,Y(,Z) invertieren"),
        END,
        POPUP_ID(7150, "&Umformen"),
            ITEM(7151, "Felder auf Aus- und Querschnitt reduzieren"),
            SEP,
            ITEM(7152, "&Grid in Koordinatenliste umwandeln, Reihe für Reihe"),
            ITEM(7153, "Grid in Koordinatenliste umwandeln, &Spalte für Spalte"),
            ITEM(7154, "&Koordinatenliste als Grid anordnen"),
            ITEM(7155, "Fehlende Z-Werte &interpolieren"),
            ITEM(7156, "Koordinatenliste auf Grid &umrechnen"),
            ITEM(7157, "&Dreiecksvermaschung"),
        END,
    END,
    POPUP("&Math  "),
    END,
    POPUP("A&nalytik"),
        POPUP("I&nterpolation"),
            ITEM(7414, "D1 = D2 &+ D3  (linear)"),
            ITEM(7415, "D1 = D2 &- D3  (linear)"),
            ITEM(7416, "D1 = D2 &* D3  (linear)"),
            ITEM(7417, "D1 = D2 &/ D3  (linear)"),
        END,
        POPUP("&Extrapolation"),
            ITEM(7419, "D1 = D2 &+ D3  (linear)"),
            ITEM(7420, "D1 = D2 &- D3  (linear)"),
            ITEM(7421, "D1 = D2 &* D3  (linear)"),
            ITEM(7422, "D1 = D2 &/ D3  (linear)"),
        END,
        SEP,
        ITEM(7423, "D1 = &Convolve (D2,D3)"),
        ITEM(7424, "D1 = &Deconvolve (D2,D3)"),
        SEP,
        ITEM(7425, "&Reelle FFT (X2,Y2): D1=abs, D2=Re, D3=Im"),
        ITEM(7426, "In&verse reelle FFT (X2,Y2+iY3): D2=Re"),
        ITEM(7427, "&FFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"),
        ITEM(7428, "&iFFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"),
        SEP,
        ITEM(7495, "&Kurvenfits\tStrg+F"),
    END,
    POPUP("     &Ebene"),
        ITEM(7430, "&0 (Alle)\tStrg+0"),
        ITEM(7431, "&1\tStrg+1"), ITEM(7432, "&2\tStrg+2"), ITEM(7433, "&3\tStrg+3"),
        ITEM(7434, "&4\tStrg+4"), ITEM(7435, "&5\tStrg+5"), ITEM(7436, "&6\tStrg+6"),
        ITEM(7437, "&7\tStrg+7"), ITEM(7438, "&8\tStrg+8"), ITEM(7439, "&9\tStrg+9"),
        SEP,
        ITEM(7441, "Aktuelles Fenster aus der aktiven Ebene &entfernen\tStrg+Shift+0"),
        POPUP("Aktuelles Fenster &verschieben nach Ebene"),
            ITEM(7441, "&0 (Alle)\tStrg+Shift+0"),
            ITEM(7442, "&1\tStrg+Shift+1"), ITEM(7443, "&2\tStrg+Shift+2"),
            ITEM(7444, "&3\tStrg+Shift+3"), ITEM(7445, "&4\tStrg+Shift+4"),
            ITEM(7446, "&5\tStrg+Shift+5"), ITEM(7447, "&6\tStrg+Shift+6"),
            ITEM(7448, "&7\tStrg+Shift+7"), ITEM(7449, "&8\tStrg+Shift+8"),
            ITEM(7450, "&9\tStrg+Shift+9"),
        END,
        ITEM(7466, "Aktuelles Fenster du&plizieren nach Ebene ..."),
        SEP,
        POPUP("Ebene &leeren"),
            ITEM(7452, "&Aktuelle Ebene leeren"),
            SEP,
            ITEM(7453, "&1"), ITEM(7454, "&2"), ITEM(7455, "&3"), ITEM(7456, "&4"),
            ITEM(7457, "&5"), ITEM(7458, "&6"), ITEM(7459, "&7"), ITEM(7460, "&8"),
            ITEM(7461, "&9"),
            SEP,
            ITEM(7462, "Alle (1..9)"),
        END,
        ITEM(7463, "Aktuelle Ebene &duplizieren oder reduzieren ..."),
        ITEM(7464, "&Fenster für diese Ebene auswählen ..."),
        ITEM(7465, "Fenster aus dieser Ebene &abwählen ..."),
        ITEM(7467, "Ebene &umbenennen ..."),
    END,
    POPUP("&Fenster"),
        ITEM(7492, "&Datenansichtsfenster...\tStrg+Shift+D"),
        ITEM(7493, "B&ildbearbeitungsfenster\tStrg+Shift+I "),
        ITEM(7496, "&Plotfenster...\tStrg+Shift+P"),
        ITEM(7495, "Kurven&fit\tStrg+Shift+F"),
        ITEM(7497, "&Editorfenster\tStrg+Shift+E"),
        ITEM(7494, "&Befehlszeile\tStrg+(Shift+)B"),
        ITEM(7498, "Op&tikfenster\tStrg+Shift+T"),
        SEP,
        ITEM(7491, "Status&zeile"),
        SEP,
        ITEM(32010, "&Weitere Fenster"),
    END,
    POPUP("&Hilfe"),
        ITEM(11701, "I&nhalt\tF1"),
        ITEM(11703, "&Hilfe verwenden"),
        ITEM(11704, "&Altes Hilfesystem verwenden"),
        SEP,
        ITEM(11705, "&Info über..."),
    END,
};

#undef ITEM
#undef POPUP
#undef POPUP_ID
#undef END
#undef SEP

// The Math menu follows the rule id = 7302 + 5 * f + c: one popup per
// function f, with its X, Y and Z commands (c = 0, 1, 2).
struct MathFamily {
    const char* title;
    const char* pattern;  // "%c" stands for the array's letter with its '&'
};
const MathFamily kMathFamilies[] = {
    {"log", "log (%c)"},    {"10 ^", "10 ^ %c"},  {"ln", "ln (%c)"},     {"exp", "exp (%c)"},
    {"1 /", "1 / %c"},      {"sqr", "sqr (%c)"},  {"sqrt", "sqrt (%c)"}, {"abs", "abs (%c)"},
    {"sin", "sin (%c)"},    {"cos", "cos (%c)"},  {"tan", "tan (%c)"},   {"asin", "asin (%c)"},
    {"acos", "acos (%c)"},  {"atan", "atan (%c)"}, {"sinh", "sinh (%c)"}, {"cosh", "cosh (%c)"},
    {"tanh", "tanh (%c)"},  {"+ const", "%c + const"}, {"* const", "%c * const"},
    {"/ const", "%c / const"},
};

void AddSeparatorAfterGroup(QMenu* math, int family)
{
    // Groups: logarithms and powers, algebraic, trigonometric, hyperbolic, constants.
    if (family == 3 || family == 7 || family == 13 || family == 16)
        math->addSeparator();
}

void FillMathMenu(QMenu* math, PWindow* target)
{
    static const char kLetters[] = {'X', 'Y', 'Z'};
    for (int f = 0; f < 20; ++f) {
        QMenu* popup = math->addMenu(QString::fromUtf8(kMathFamilies[f].title));
        for (int c = 0; c < 3; ++c) {
            std::string text = kMathFamilies[f].pattern;
            text.replace(text.find("%c"), 2, std::string("&") + kLetters[c]);
            AddCommandItem(popup, 7302 + 5 * f + c, text, target);
        }
        AddSeparatorAfterGroup(math, f);
    }
}

template <size_t N>
void FillFromTable(QWidget* top, const MenuEntry (&table)[N], PWindow* target)
{
    std::vector<QWidget*> stack{top};
    for (const MenuEntry& e : table) {
        QWidget* cur = stack.back();
        auto* menu = qobject_cast<QMenu*>(cur);
        switch (e.kind) {
        case Kind::Popup: {
            QMenu* popup = nullptr;
            if (auto* bar = qobject_cast<QMenuBar*>(cur))
                popup = bar->addMenu(ToQ(e.text));
            else
                popup = menu->addMenu(ToQ(e.text));
            if (e.id)
                popup->menuAction()->setData(e.id);
            stack.push_back(popup);
            break;
        }
        case Kind::End:
            stack.pop_back();
            break;
        case Kind::Sep:
            menu->addSeparator();
            break;
        case Kind::Item: {
            QAction* a = AddCommandItem(menu, e.id, e.text, target);
            // The empty item only marks where the recent projects go.
            if (!*e.text)
                a->setVisible(false);
            break;
        }
        }
    }
}

} // namespace

QMenu* BuildProjectMenu(QWidget* parent, PWindow* target)
{
    auto* menu = new QMenu(QString::fromUtf8("Pro&jekt\tAlt-P"), parent);
    FillFromTable(menu, kProjectMenu, target);
    return menu;
}

void BuildMainMenu(QMenuBar* bar, PWindow* target)
{
    FillFromTable(bar, kMainMenu, target);
    const QList<QAction*> tops = bar->actions();
    // The client inserts its project menu at the top of the first popup.
    QMenu* file = tops[0]->menu();
    QMenu* project = BuildProjectMenu(file, target);
    file->insertMenu(file->actions().value(0), project);
    for (QAction* a : tops)
        if (a->menu() && a->text() == QString::fromUtf8("&Math  "))
            FillMathMenu(a->menu(), target);
}

const std::vector<Accelerator>& MainAccelerators()
{
    static const std::vector<Accelerator> table = [] {
        const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
        std::vector<Accelerator> t = {
            {C | S | Qt::Key_O, 7110}, {C | S | Qt::Key_N, 7111}, {C | S | Qt::Key_S, 7117},
            {C | Qt::Key_J, 7119},     {C | S | Qt::Key_J, 7119}, {A | Qt::Key_P, 7121},
            {C | Qt::Key_O, 7161},     {C | Qt::Key_S, 7163},     {C | Qt::Key_K, 7185},
            {C | Qt::Key_A, 7186},     {C | S | Qt::Key_G, 7187}, {C | Qt::Key_W, 7192},
            {C | S | Qt::Key_W, 7192}, {C | S | Qt::Key_D, 7492}, {C | S | Qt::Key_I, 7493},
            {C | Qt::Key_B, 7494},     {C | S | Qt::Key_B, 7494}, {C | S | Qt::Key_F, 7495},
            {C | S | Qt::Key_P, 7496}, {C | S | Qt::Key_E, 7497}, {C | S | Qt::Key_T, 7498},
            {C | Qt::Key_C, 6672},     {C | Qt::Key_X, 6673},     {C | Qt::Key_V, 6675},
            {A | Qt::Key_Minus, 7020}, {A | Qt::KeypadModifier | Qt::Key_Minus, 7020},
            {A | Qt::Key_Plus, 7021},  {A | Qt::KeypadModifier | Qt::Key_Plus, 7021},
            {A | Qt::Key_0, 7019},     {C | Qt::Key_0, 7430},     {C | S | Qt::Key_0, 7441},
        };
        for (int k = 1; k <= 9; ++k) {
            t.push_back({A | (Qt::Key_0 + k), 7010 + k - 1});
            t.push_back({C | (Qt::Key_0 + k), 7430 + k});
            t.push_back({C | S | (Qt::Key_0 + k), 7441 + k});
        }
        return t;
    }();
    return table;
}
