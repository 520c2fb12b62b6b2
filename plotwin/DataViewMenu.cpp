// Menus 7200 and 7202 of the data view (see DataViewMenu.h).
#include "plotwin/DataViewMenu.h"

#include <QAction>
#include <QMenu>

#include "platform/Commands.h"

namespace {

// Fills the data view's menu bar popup and its context menu from two tables of items and gives the
// entries status bar hints. The two public builders hand their table to AddItems, which adds
// separators, commands or one of three fixed submenus. Commands go through Add, which looks up the
// hint by id, so an id used in both menus shows the same hint.
struct Hint {
    int id;
    const char* text;
};

// The order does not matter, as the search goes by id. A command without a row, such as 7236,
// simply gets no hint. The table also has ids that neither menu uses, such as 6672, which
// DataViewHint answers as well.
const Hint kHints[] = {
    {7203, "Weitere Datensätze anzeigen, Einstellungen wählen"},
    {7204, "Wandelt ein Datenansichtsfenster in ein Plotfenster um"},
    {7206, "Die Datensätze in einem 2D-Diagramm darstellen"},
    {7207, "Die Datensätze in einem 3D-Diagramm darstellen"},
    {7208, "Die Datensätze in einem Konturplot darstellen"},
    {7209, "Dimensionalität des Diagramms automatisch wählen"},
    {7211, "Logarithmische Daten- und Achsenskalierung in X-Richtung"},
    {7212, "Logarithmische Daten- und Achsenskalierung in Y-Richtung"},
    {7213, "Logarithmische Daten- und Achsenskalierung in Z-Richtung"},
    {7214, "Logarithmische Skalierung der Ordinatenachse"},
    {7215, "Diagrammgrenzen an die Daten anpassen"},
    {7216, "Diagrammgrenzen exakt an die Daten anpassen anstatt zu runden"},
    {7217, "Diagrammgrenzen (und Typ) nicht mehr automatisch an neue Daten anpassen"},
    {7237, "Diagrammgröße und Schrift automatisch an das Fenster anpassen"},
    {7218, "Fenstertitel angeben oder automatisch erzeugen"},
    {7229, "Lage und Größe des Diagramms ändern"},
    {7230, "Achsenteilungen ändern"},
    {7231, "Symbole und Linienart wählen"},
    {7232, "Legende formatieren"},
    {7233, "Polynomfit durchführen und anzeigen"},
    {7235, "Palette für Datenansichten auf die Vorgabe zurücksetzen"},
    {7234, "Daten als Kurve kopieren (anstatt als Datensatzindex)"},
    {6672, "Markiertes Objekt in die Zwischenablage kopieren"},
    {6673, "Markiertes Objekt in die Zwischenablage verschieben"},
    {6674, "Markiertes Objekt löschen"},
    {6675, "Objekt aus der Zwischenablage einfügen"},
    {7180, "Datenansicht direkt drucken"},
    {11702, "Hilfefunktion für das momentan aktive Fenster starten"},
    {7185, "Aktuellen Datensatz auswählen"},
    {7187, "Dateneingabefenster öffnen"},
    {7161, "Einen Datensatz aus einer Datei laden"},
    {7163, "Datensatz in einer Datei speichern"},
    {7496, "Neues Plotfenster öffnen"},
    {7492, "Neues Datenansichtsfenster öffnen"},
};

struct Item {
    int id;  // 0: separator; -1: the type popup; -2: the scaling popup; -3: the options popup
    const char* text;
};

// Creates the entry for the target window and sets the status tip only if there is a hint.
void Add(QMenu* menu, int id, const char* text, PWindow* target)
{
    QAction* a = AddCommandItem(menu, id, text, target);
    if (const char* hint = DataViewHint(id))
        a->setStatusTip(QString::fromUtf8(hint));
}

// Turns a table into menu entries in the order given. For id 0 and the three negative codes the
// text is not read, so it may be null; a command needs one.
void AddItems(QMenu* menu, const Item* items, int n, PWindow* target)
{
    for (int i = 0; i < n; ++i) {
        const Item& it = items[i];
        if (it.id == 0) {
            menu->addSeparator();
        } else if (it.id == -1) {
            QMenu* p = menu->addMenu(QString::fromUtf8("Diagramm-&Typ"));
            Add(p, 7206, "&2D\t2", target);
            Add(p, 7207, "&3D\t3", target);
            Add(p, 7208, "&Konturplot", target);
            Add(p, 7209, "&Automatisch", target);
        } else if (it.id == -2) {
            QMenu* p = menu->addMenu(QString::fromUtf8("Skalie&rung"));
            Add(p, 7211, "log (&X)", target);
            Add(p, 7212, "log (&Y)", target);
            Add(p, 7213, "log (&Z)", target);
        } else if (it.id == -3) {
            QMenu* p = menu->addMenu(QString::fromUtf8("&Diagrammoptionen"));
            Add(p, 7229, "&Diagramm-Layout...", target);
            Add(p, 7230, "&Achsen skalieren...", target);
            Add(p, 7231, "&Kurvendarstellung...", target);
            Add(p, 7232, "&Legende...", target);
            Add(p, 7233, "&Polynomanzeige...", target);
        } else {
            Add(menu, it.id, it.text, target);
        }
    }
}

}  // namespace

// Linear search that returns the first match or null, so callers must check. The text is a literal
// and needs no freeing.
const char* DataViewHint(int id)
{
    for (const Hint& h : kHints)
        if (h.id == id)
            return h.text;
    return nullptr;
}

// In these texts & marks the access key, and what follows the tab is shown as the shortcut.
void BuildDataViewMenu(QMenu* menu, PWindow* target)
{
    static const Item kItems[] = {
        {7203, "Daten a&uswählen...\tStrg+U"},
        {7204, "Datenansicht in &Plotfenster umwandeln"},
        {0, nullptr},
        {-1, nullptr},
        {-2, nullptr},
        {7215, "&Grenzen anpassen"},
        {7216, "Grenzen &exakt anpassen"},
        {7217, "Grenzen &fixieren"},
        {7237, "&Layout automatisch"},
        {7218, "Fenstert&itel angeben"},
        {-3, nullptr},
        {0, nullptr},
        {7235, "P&alette rücksetzen"},
        {7492, "&Neue Datenansicht...\tStrg+Shift+D"},
    };
    AddItems(menu, kItems, static_cast<int>(std::size(kItems)), target);
}

// Shares the type and scaling submenus with the menu above, but offers 7231 directly instead of
// through the options submenu. Access keys are chosen for each menu: here G belongs to
// "Dateneingabefenster", and 7215 uses Z.
void BuildDataViewContextMenu(QMenu* menu, PWindow* target)
{
    static const Item kItems[] = {
        {7203, "Daten a&uswählen...\tStrg+U"},
        {-1, nullptr},
        {-2, nullptr},
        {7215, "Gren&zen anpassen"},
        {7216, "Grenzen &exakt anpassen"},
        {7217, "Grenzen &fixieren"},
        {7237, "&Layout automatisch"},
        {7231, "&Kurvendarstellung..."},
        {7236, "Lege&nde\tStrg+N"},
        {7218, "Fenstert&itel angeben"},
        {7204, "In &Plotfenster umwandeln"},
        {0, nullptr},
        {7185, "&Aktiver Datensatz...\tStrg+K"},
        {7187, "Datenein&gabefenster...\tStrg+G"},
        {7161, "&Datensatz laden..."},
        {7163, "Datensatz &speichern..."},
    };
    // The count comes from the table itself, so rows can be added without a change here.
    AddItems(menu, kItems, static_cast<int>(std::size(kItems)), target);
}
