// Menu 7100 and accelerator table 7100 (see MainMenu.h). The menu is written
// as a table: a popup opens a level, End closes it, Sep is a separator.
#include "app/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <string>

#include "app/AppCommands.h"
#include "app/ClientCommands.h"
#include "app/ClientSetCommands.h"
#include "app/FrameCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "script/win/CmdMenus.h"
#include "shell/PrinterSetup.h"

namespace {

// FillFromTable reads the rows like nested brackets: Popup opens a level and End closes it. A
// missing End would put the following rows into the wrong popup, and a surplus one would take the
// top widget itself off the stack.
enum class Kind { Item, Popup, End, Sep };

// The texts are literals, so rows can hold bare pointers to them without owning anything.
struct MenuEntry {
    Kind kind;
    // The command of an Item, or an optional id for a Popup, where 0 means none. End and Sep do
    // not use it.
    int id;
    // Null for End and Sep. An Item needs a real string, if only an empty one, because
    // FillFromTable looks at its first character.
    const char* text;
};

// These macros are undefined again after the tables, since names as short as END and SEP would
// otherwise replace the same words in later code.
#define ITEM(id, text) {Kind::Item, id, text}
#define POPUP(text) {Kind::Popup, 0, text}
// For popups whose own entry needs an id. FillFromTable stores it as the data of the popup's
// action.
#define POPUP_ID(id, text) {Kind::Popup, id, text}
#define END {Kind::End, 0, nullptr}
#define SEP {Kind::Sep, 0, nullptr}

// The table has no popup row around it, because BuildProjectMenu supplies the menu that forms its
// outermost level. The indentation is for the reader alone; the nesting comes from the Popup and
// End rows.
const MenuEntry kProjectMenu[] = {
    ITEM(CM_PROJECTOPEN, "Projekt ö&ffnen...\tStrg+Shift+O"),
    ITEM(CM_PROJECTNEW, "Projekt &neu anlegen\tStrg+Shift+N"),
    POPUP("Projekt-&Vorlage"),
        ITEM(CM_PROJECTFROMTEMPLATE, "&Neues Projekt nach Standard-Vorlage"),
        ITEM(CM_TEMPLATECHOOSE, "&Vorlage für neues Projekt auswählen..."),
        ITEM(CM_TEMPLATESAVE, "&Projekt als Standard-Vorlage speichern..."),
        ITEM(CM_TEMPLATEATSTART, "&Beim Start Standard-Vorlage laden"),
    END,
    ITEM(CM_PROJECTSAVE, "Projekt &speichern\tStrg+Shift+S"),
    ITEM(CM_PROJECTSAVEAS, "Projekt speichern &unter..."),
    ITEM(CM_PROJECTDESCRIPTION, "Pro&jektbeschreibung\tStrg+(Shift+) J"),
    ITEM(CM_PROJECTRECENT, ""),
};

// The project popup is inserted at the top of "&Datei  " by BuildMainMenu.
const MenuEntry kMainMenu[] = {
    POPUP("&Datei  "),
        ITEM(CM_FILEINFO, "Datei-&Info"),
        SEP,
        ITEM(CM_LOADSETS, "Datensätze &laden...\tStrg+O"),
        ITEM(CM_SAVESETS, "Datensätze speic&hern...\tStrg+S"),
        SEP,
        POPUP("&Import"),
            ITEM(CM_IMPORTAUTO, "A&utomatische Erkennung..."),
            SEP,
            ITEM(CM_IMPORTEXCEL, "&Excel Arbeitsmappe..."),
            ITEM(CM_IMPORTASYST, "&ASYST-Format..."),
            ITEM(CM_IMPORTTEXT, "&Textformate..."),
            ITEM(CM_IMPORTSPIRE, "&Spire Kennlinien..."),
            ITEM(CM_IMPORTIMAGE, "&Bilddatei..."),
            ITEM(CM_IMPORTBINARY, "Bi&närformat..."),
        END,
        POPUP("E&xport"),
            ITEM(CM_EXPORTTEXT, "&Textformate..."),
            ITEM(CM_EXPORTEXCEL, "&Excel Arbeitsmappe..."),
            ITEM(CM_EXPORTIMAGES, "&Bilddateien..."),
            ITEM(CM_EXPORTASYST, "&ASYST-Format..."),
            ITEM(CM_EXPORTPLOT, "&Plot-Objekt..."),
        END,
        SEP,
        ITEM(CM_RUNCMDFILE, "Befehlsdatei &ausführen...\tStrg+A"),
        SEP,
        ITEM(CM_PRINTERSETUP, "D&rucker einrichten..."),
        SEP,
        ITEM(CM_EXIT, "Beenden\tAlt+F4"),
    END,
    POPUP("Daten&sätze  "),
        ITEM(CM_ACTIVESET, "A&ktiver Datensatz...\tStrg+K"),
        ITEM(CM_SECTION, "&Ausschnitt...\tStrg+A"),
        ITEM(CM_INPUTWINDOW, "&Eingabefenster...\tStrg+G"),
        SEP,
        ITEM(CM_NEWSETS, "&Neue Datensätze..."),
        ITEM(CM_DELETESETS, "Datensätze &löschen..."),
        ITEM(CM_MOVESETS, "Datensätze verschie&ben..."),
        SEP,
        ITEM(CM_SETMANAGER, "&Verwaltung...\tStrg+W"),
    END,
    POPUP("F&ilter  "),
        ITEM(CM_MEAN, "&Mittelwert..."),
        ITEM(CM_MEDIAN, "M&edianfilter..."),
        ITEM(CM_SAVITZKYGOLAY, "Savitzky-&Golay..."),
        POPUP_ID(CM_EQUIDISTANTPOPUP, "&Äquidistant"),
            ITEM(CM_EQUIDISTANTX, "X,Y(,Z) in X"),
            ITEM(CM_EQUIDISTANTY, "X,Y(,Z) in Y"),
            ITEM(CM_EQUIDISTANTZ, "X,Y,Z in Z"),
        END,
        SEP,
        ITEM(CM_DERIVATIVE, "&dY / dX"),
        ITEM(CM_INTEGRALVALUE, ".. I&nt (Y dX)"),
        ITEM(CM_INTEGRAL, "&Integral Y(X)"),
        SEP,
        ITEM(CM_SWAPXY, "&X und Y vertauschen"),
        POPUP_ID(CM_SORTPOPUP, "&Sortieren"),
            ITEM(CM_SORTUPX, "Aufsteigend nach &X"),
            ITEM(CM_SORTUPY, "Aufsteigend nach &Y"),
            ITEM(CM_SORTUPZ, "Aufsteigend nach &Z"),
            ITEM(CM_SORTDOWNX, "&Fallend nach X"),
            ITEM(CM_SORTDOWNY, "F&allend nach Y"),
            ITEM(CM_SORTDOWNZ, "Fa&llend nach Z"),
            SEP,
            ITEM(CM_REVERSE, "&Reihenfolge in X,Y(,Z) invertieren"),
        END,
        POPUP_ID(CM_RESHAPEPOPUP, "&Umformen"),
            ITEM(CM_CUTTOSECTIONS, "Felder auf Aus- und Querschnitt reduzieren"),
            SEP,
            ITEM(CM_GRIDTOLISTBYROWS, "&Grid in Koordinatenliste umwandeln, Reihe für Reihe"),
            ITEM(CM_GRIDTOLISTBYCOLUMNS, "Grid in Koordinatenliste umwandeln, &Spalte für Spalte"),
            ITEM(CM_LISTTOGRID, "&Koordinatenliste als Grid anordnen"),
            ITEM(CM_INTERPOLATEZ, "Fehlende Z-Werte &interpolieren"),
            ITEM(CM_RESAMPLETOGRID, "Koordinatenliste auf Grid &umrechnen"),
            ITEM(CM_TRIANGULATE, "&Dreiecksvermaschung"),
        END,
    END,
    POPUP("&Math  "),
    END,
    POPUP("A&nalytik"),
        POPUP("I&nterpolation"),
            ITEM(CM_ADDSETS, "D1 = D2 &+ D3  (linear)"),
            ITEM(CM_SUBSETS, "D1 = D2 &- D3  (linear)"),
            ITEM(CM_MULSETS, "D1 = D2 &* D3  (linear)"),
            ITEM(CM_DIVSETS, "D1 = D2 &/ D3  (linear)"),
        END,
        POPUP("&Extrapolation"),
            ITEM(CM_ADDSETSEXTRA, "D1 = D2 &+ D3  (linear)"),
            ITEM(CM_SUBSETSEXTRA, "D1 = D2 &- D3  (linear)"),
            ITEM(CM_MULSETSEXTRA, "D1 = D2 &* D3  (linear)"),
            ITEM(CM_DIVSETSEXTRA, "D1 = D2 &/ D3  (linear)"),
        END,
        SEP,
        ITEM(CM_CONVOLVE, "D1 = &Convolve (D2,D3)"),
        ITEM(CM_DECONVOLVE, "D1 = &Deconvolve (D2,D3)"),
        SEP,
        ITEM(CM_REALFFT, "&Reelle FFT (X2,Y2): D1=abs, D2=Re, D3=Im"),
        ITEM(CM_INVREALFFT, "In&verse reelle FFT (X2,Y2+iY3): D2=Re"),
        ITEM(CM_FFT, "&FFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"),
        ITEM(CM_IFFT, "&iFFT (X2,Y2+iY3): D1=abs, D2=Re, D3=Im"),
        SEP,
        ITEM(CM_CURVEFIT, "&Kurvenfits\tStrg+F"),
    END,
    POPUP("     &Ebene"),
        ITEM(CM_LAYERSELECT_FIRST, "&0 (Alle)\tStrg+0"),
        ITEM(CM_LAYERSELECT_FIRST + 1, "&1\tStrg+1"), ITEM(CM_LAYERSELECT_FIRST + 2, "&2\tStrg+2"), ITEM(CM_LAYERSELECT_FIRST + 3, "&3\tStrg+3"),
        ITEM(CM_LAYERSELECT_FIRST + 4, "&4\tStrg+4"), ITEM(CM_LAYERSELECT_FIRST + 5, "&5\tStrg+5"), ITEM(CM_LAYERSELECT_FIRST + 6, "&6\tStrg+6"),
        ITEM(CM_LAYERSELECT_FIRST + 7, "&7\tStrg+7"), ITEM(CM_LAYERSELECT_FIRST + 8, "&8\tStrg+8"), ITEM(CM_LAYERSELECT_LAST, "&9\tStrg+9"),
        SEP,
        ITEM(CM_LAYERMOVE_FIRST, "Aktuelles Fenster aus der aktiven Ebene &entfernen\tStrg+Shift+0"),
        POPUP("Aktuelles Fenster &verschieben nach Ebene"),
            ITEM(CM_LAYERMOVE_FIRST, "&0 (Alle)\tStrg+Shift+0"),
            ITEM(CM_LAYERMOVE_FIRST + 1, "&1\tStrg+Shift+1"), ITEM(CM_LAYERMOVE_FIRST + 2, "&2\tStrg+Shift+2"),
            ITEM(CM_LAYERMOVE_FIRST + 3, "&3\tStrg+Shift+3"), ITEM(CM_LAYERMOVE_FIRST + 4, "&4\tStrg+Shift+4"),
            ITEM(CM_LAYERMOVE_FIRST + 5, "&5\tStrg+Shift+5"), ITEM(CM_LAYERMOVE_FIRST + 6, "&6\tStrg+Shift+6"),
            ITEM(CM_LAYERMOVE_FIRST + 7, "&7\tStrg+Shift+7"), ITEM(CM_LAYERMOVE_FIRST + 8, "&8\tStrg+Shift+8"),
            ITEM(CM_LAYERMOVE_LAST, "&9\tStrg+Shift+9"),
        END,
        ITEM(CM_LAYERCOPYWINDOW, "Aktuelles Fenster du&plizieren nach Ebene ..."),
        SEP,
        POPUP("Ebene &leeren"),
            ITEM(CM_LAYERCLEARCURRENT, "&Aktuelle Ebene leeren"),
            SEP,
            ITEM(CM_LAYERCLEAR_FIRST, "&1"), ITEM(CM_LAYERCLEAR_FIRST + 1, "&2"), ITEM(CM_LAYERCLEAR_FIRST + 2, "&3"), ITEM(CM_LAYERCLEAR_FIRST + 3, "&4"),
            ITEM(CM_LAYERCLEAR_FIRST + 4, "&5"), ITEM(CM_LAYERCLEAR_FIRST + 5, "&6"), ITEM(CM_LAYERCLEAR_FIRST + 6, "&7"), ITEM(CM_LAYERCLEAR_FIRST + 7, "&8"),
            ITEM(CM_LAYERCLEAR_LAST, "&9"),
            SEP,
            ITEM(CM_LAYERCLEARALL, "Alle (1..9)"),
        END,
        ITEM(CM_LAYERDUPLICATE, "Aktuelle Ebene &duplizieren oder reduzieren ..."),
        ITEM(CM_LAYERPICKWINDOWS, "&Fenster für diese Ebene auswählen ..."),
        ITEM(CM_LAYERDROPWINDOWS, "Fenster aus dieser Ebene &abwählen ..."),
        ITEM(CM_LAYERRENAME, "Ebene &umbenennen ..."),
    END,
    POPUP("&Fenster"),
        ITEM(CM_NEWDATAVIEW, "&Datenansichtsfenster...\tStrg+Shift+D"),
        ITEM(CM_NEWIMAGEWINDOW, "B&ildbearbeitungsfenster\tStrg+Shift+I "),
        ITEM(CM_NEWPLOT, "&Plotfenster...\tStrg+Shift+P"),
        ITEM(CM_CURVEFIT, "Kurven&fit\tStrg+Shift+F"),
        ITEM(CM_NEWEDITOR, "&Editorfenster\tStrg+Shift+E"),
        ITEM(CM_CMDLINEWINDOW, "&Befehlszeile\tStrg+(Shift+)B"),
        ITEM(CM_OPTICSWINDOW, "Op&tikfenster\tStrg+Shift+T"),
        SEP,
        ITEM(CM_STATUSBAR, "Status&zeile"),
        SEP,
        ITEM(kMoreWindowsId, "&Weitere Fenster"),
    END,
    POPUP("&Hilfe"),
        ITEM(CM_HELPCONTENTS, "I&nhalt\tF1"),
        ITEM(CM_HELPONHELP, "&Hilfe verwenden"),
        ITEM(CM_OLDHELP, "&Altes Hilfesystem verwenden"),
        SEP,
        ITEM(CM_ABOUT, "&Info über..."),
    END,
};

#undef ITEM
#undef POPUP
#undef POPUP_ID
#undef END
#undef SEP

// The Math menu follows the rule id = CM_MATH_FIRST + 5 * f + c: one popup per
// function f, with its X, Y and Z commands (c = 0, 1, 2).
struct MathFamily {
    // Title of the popup that holds the three commands of the function.
    const char* title;
    const char* pattern;  // "%c" stands for the array's letter with its '&'
};
// The position of a row is the f of the id rule, so moving or inserting a row gives the later
// functions other commands. "sqrt" is row 6, which makes its Y command CM_MATH_FIRST + 31.
const MathFamily kMathFamilies[] = {
    {"log", "log (%c)"},    {"10 ^", "10 ^ %c"},  {"ln", "ln (%c)"},     {"exp", "exp (%c)"},
    {"1 /", "1 / %c"},      {"sqr", "sqr (%c)"},  {"sqrt", "sqrt (%c)"}, {"abs", "abs (%c)"},
    {"sin", "sin (%c)"},    {"cos", "cos (%c)"},  {"tan", "tan (%c)"},   {"asin", "asin (%c)"},
    {"acos", "acos (%c)"},  {"atan", "atan (%c)"}, {"sinh", "sinh (%c)"}, {"cosh", "cosh (%c)"},
    {"tanh", "tanh (%c)"},  {"+ const", "%c + const"}, {"* const", "%c * const"},
    {"/ const", "%c / const"},
};

// family is the row just added. Rows 3, 7, 13 and 16 ("exp", "abs", "atan", "tanh") each end a
// group, and the last group needs no line after it. The numbers have to follow when rows of
// kMathFamilies move.
void AddSeparatorAfterGroup(QMenu* math, int family)
{
    // Groups: logarithms and powers, algebraic, trigonometric, hyperbolic, constants.
    if (family == 3 || family == 7 || family == 13 || family == 16)
        math->addSeparator();
}

// Builds the contents of the Math popup, which the main table leaves empty, from the family table
// and the id rule. The popup should be empty when this is called, as the entries are appended.
void FillMathMenu(QMenu* math, PWindow* target)
{
    // The index of a letter is the c of the id rule, so the order X, Y, Z must stay.
    static const char kLetters[] = {'X', 'Y', 'Z'};
    // 20 is the number of rows in kMathFamilies. A row added there appears in the menu only when
    // this bound grows too.
    for (int f = 0; f < 20; ++f) {
        QMenu* popup = math->addMenu(QString::fromUtf8(kMathFamilies[f].title));
        // Three of the five ids of a family are used here; the offsets 3 and 4 get no menu item.
        for (int c = 0; c < 3; ++c) {
            std::string text = kMathFamilies[f].pattern;
            // "log (%c)" becomes "log (&Y)" for c = 1, so the letter is also the key that picks
            // the item in its popup. A pattern without "%c" would make replace throw, as find then
            // returns npos.
            text.replace(text.find("%c"), 2, std::string("&") + kLetters[c]);
            AddCommandItem(popup, CM_MATH_FIRST + 5 * f + c, text, target);
        }
        // Called after the popup was added, so that the line falls below it.
        AddSeparatorAfterGroup(math, f);
    }
}

// N is deduced from the array itself, so the loop covers the whole table without a count or an end
// row. top is a menu bar or a menu, and the rows are added to it in table order.
template <size_t N>
void FillFromTable(QWidget* top, const MenuEntry (&table)[N], PWindow* target)
{
    // The levels open at the moment, innermost last. The top widget lies at the bottom, and with
    // balanced rows it is the one entry left at the end.
    std::vector<QWidget*> stack{top};
    for (const MenuEntry& e : table) {
        QWidget* cur = stack.back();
        // Null while the current level is the menu bar. A table for a bar may therefore hold
        // nothing but popups and their End rows at its outermost level, since items and separators
        // are added through this pointer.
        auto* menu = qobject_cast<QMenu*>(cur);
        switch (e.kind) {
        case Kind::Popup: {
            QMenu* popup = nullptr;
            // QMenuBar and QMenu each have their own addMenu and share no base class that declares
            // it, hence the two branches.
            if (auto* bar = qobject_cast<QMenuBar*>(cur))
                popup = bar->addMenu(ToQ(e.text));
            else
                popup = menu->addMenu(ToQ(e.text));
            // Popups with id 0, such as "&Datei  ", keep an action without data.
            if (e.id)
                popup->menuAction()->setData(e.id);
            // From here on rows go into the new popup, until its End row takes it off again.
            stack.push_back(popup);
            break;
        }
        case Kind::End:
            // Back to the level around the popup: after the End of "&Import", the row "E&xport"
            // lands in "&Datei  " again.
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

// The status hints of the client's own items that no feature table holds.
const char* ClientCommandHint(int id)
{
    // The hints are string constants, so the returned pointers stay valid and nobody has to free
    // them. BuildMainMenu reads them as UTF-8.
    switch (id) {
    case CM_IMPORTSPIRE: return "Spire Kennliniendatei einlesen";
    case CM_OPTICSWINDOW: return "Optische Messung laden und auswerten";
    // This text is shared with the printer setup, so a change belongs in its constant.
    case CM_PRINTERSETUP: return kPrinterSetupHint;
    case CM_SECTION: return "Ausschnitt für den aktuellen Datensatz wählen";
    case CM_DELETESETS: return "Einen Block von Datensätzen löschen";
    case CM_MOVESETS: return "Einen Block von Datensätzen an eine andere Position verschieben";
    case CM_SETMANAGER: return "Datensatz-Verwaltung starten oder schließen";
    case CM_ACTIVESET: return "Aktuellen Datensatz auswählen";
    case CM_NEWSETS: return "Neue Datensätze erzeugen";
    case CM_NEWPLOT: return "Neues Plotfenster öffnen";
    case CM_NEWDATAVIEW: return "Neues Datenansichtsfenster öffnen";
    case CM_LOADSETS: return "Einen Datensatz aus einer Datei laden";
    case CM_SAVESETS: return "Datensatz in einer Datei speichern";
    case CM_INPUTWINDOW: return "Dateneingabefenster öffnen";
    default: return nullptr;
    }
}

// The first source that knows the id wins. If two of them held a hint for the same command, the
// command window's would hide the other.
const char* MainCommandHint(int id)
{
    // The command window's items, the data-set commands, then the client's
    // own items.
    if (const char* hint = CmdStatusHint(id))
        return hint;
    if (const char* hint = SetCommandHint(id))
        return hint;
    // As the last source, its null is passed on to the caller and means that the item has no hint.
    return ClientCommandHint(id);
}

// The menu becomes a child of parent, which deletes it. The parent also matters to BuildMainMenu,
// whose search for popups follows the child relation.
QMenu* BuildProjectMenu(QWidget* parent, PWindow* target)
{
    // Qt sets the part after the tab apart, like a shortcut. The key itself is in
    // MainAccelerators, where Alt+P sends CM_PROJECTMENU.
    auto* menu = new QMenu(QString::fromUtf8("Pro&jekt\tAlt-P"), parent);
    FillFromTable(menu, kProjectMenu, target);
    return menu;
}

// The order matters: the project menu and the Math commands must be in place before the status
// hints are handed out, because that last pass visits the popups present at that time. bar should
// be empty at the start, as its first entry is taken for the file popup.
void BuildMainMenu(QMenuBar* bar, PWindow* target)
{
    FillFromTable(bar, kMainMenu, target);
    // This list stays right through the steps below, since they add entries inside the popups and
    // not to the bar. "&Datei  " has to remain the first popup of kMainMenu, because tops[0] is
    // used without looking at its text.
    const QList<QAction*> tops = bar->actions();
    // The client inserts its project menu at the top of the first popup.
    QMenu* file = tops[0]->menu();
    // With the file popup as parent, the project menu and its template popup are descendants of
    // the bar, so findChildren reaches them and their items get hints too.
    QMenu* project = BuildProjectMenu(file, target);
    // Inserting before the first action puts the project menu ahead of the file information item.
    // If the popup were empty, value(0) would be null and insertMenu would append.
    file->insertMenu(file->actions().value(0), project);
    // The Math popup is found by its text, including the two trailing blanks. Changing it in
    // kMainMenu alone would leave the popup empty.
    for (QAction* a : tops)
        if (a->menu() && a->text() == QString::fromUtf8("&Math  "))
            FillMathMenu(a->menu(), target);
    // The command window's items, the data-set commands and the client's
    // own items carry their status hints.
    for (QMenu* popup : bar->findChildren<QMenu*>())
        for (QAction* a : popup->actions())
            if (const char* hint = MainCommandHint(ActionCommandId(a)))
                a->setStatusTip(QString::fromUtf8(hint));
}

// The table is built on the first call and then shared, so the returned reference stays valid
// between calls.
const std::vector<Accelerator>& MainAccelerators()
{
    // The lambda allows the table to be filled by a loop and still be const afterwards.
    static const std::vector<Accelerator> table = [] {
        // As ints, modifiers and key codes combine with a plain | into the single int that
        // Accelerator::key holds.
        const int C = Qt::CTRL, S = Qt::SHIFT, A = Qt::ALT;
        // Qt reports keys of the number pad with KeypadModifier, so minus and plus have a second
        // row each. The rows for digit 0 stand here too, while the digits 1 to 9 follow in the
        // loop.
        std::vector<Accelerator> t = {
            {C | S | Qt::Key_O, CM_PROJECTOPEN}, {C | S | Qt::Key_N, CM_PROJECTNEW}, {C | S | Qt::Key_S, CM_PROJECTSAVE},
            {C | Qt::Key_J, CM_PROJECTDESCRIPTION},     {C | S | Qt::Key_J, CM_PROJECTDESCRIPTION}, {A | Qt::Key_P, CM_PROJECTMENU},
            {C | Qt::Key_O, CM_LOADSETS},     {C | Qt::Key_S, CM_SAVESETS},     {C | Qt::Key_K, CM_ACTIVESET},
            {C | Qt::Key_A, CM_SECTION},     {C | S | Qt::Key_G, CM_INPUTWINDOW}, {C | Qt::Key_W, CM_SETMANAGER},
            {C | S | Qt::Key_W, CM_SETMANAGER}, {C | S | Qt::Key_D, CM_NEWDATAVIEW}, {C | S | Qt::Key_I, CM_NEWIMAGEWINDOW},
            {C | Qt::Key_B, CM_CMDLINEWINDOW},     {C | S | Qt::Key_B, CM_CMDLINEWINDOW}, {C | S | Qt::Key_F, CM_CURVEFIT},
            {C | S | Qt::Key_P, CM_NEWPLOT}, {C | S | Qt::Key_E, CM_NEWEDITOR}, {C | S | Qt::Key_T, CM_OPTICSWINDOW},
            {C | Qt::Key_C, CM_EDITCOPY},     {C | Qt::Key_X, CM_EDITCUT},     {C | Qt::Key_V, CM_EDITPASTE},
            {A | Qt::Key_Minus, CM_SETKEY_PREVIOUS}, {A | Qt::KeypadModifier | Qt::Key_Minus, CM_SETKEY_PREVIOUS},
            {A | Qt::Key_Plus, CM_SETKEY_NEXT},  {A | Qt::KeypadModifier | Qt::Key_Plus, CM_SETKEY_NEXT},
            {A | Qt::Key_0, CM_DIAGRAMKEY_ZERO},     {C | Qt::Key_0, CM_LAYERSELECT_FIRST},     {C | S | Qt::Key_0, CM_LAYERMOVE_FIRST},
        };
        // Each digit gets three keys: Alt for the diagram commands, Ctrl to select a layer and
        // Ctrl+Shift to move a window to one.
        for (int k = 1; k <= 9; ++k) {
            // Qt's digit keys have consecutive codes, so Key_0 + 4 is Key_4. This range starts at
            // digit 1, hence the - 1: Alt+4 sends CM_DIAGRAMKEY_FIRST + 3.
            t.push_back({A | (Qt::Key_0 + k), CM_DIAGRAMKEY_FIRST + k - 1});
            // The layer ranges start at layer 0, so the digit is the offset: Ctrl+4 sends
            // CM_LAYERSELECT_FIRST + 4, the command of the menu item "&4" of the layer popup.
            t.push_back({C | (Qt::Key_0 + k), CM_LAYERSELECT_FIRST + k});
            // The offset must match the popup that moves a window: Ctrl+Shift+4 and its item "&4"
            // both send CM_LAYERMOVE_FIRST + 4.
            t.push_back({C | S | (Qt::Key_0 + k), CM_LAYERMOVE_FIRST + k});
        }
        return t;
    }();
    return table;
}
