// Menu 6800 and accelerator table 6800 of the plot window (see PlotMenu.h).
#include "plotwin/PlotMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstring>
#include <string>

#include "platform/Commands.h"
#include "platform/Controls.h"
#include "shell/PrinterSetup.h"

namespace {

// A static table of command rows feeds the plot window's menu bar, status hints, enabling rules
// and keyboard shortcuts. BuildPlotMenu walks the rows in order, resolves each popup path from the
// bar down and creates a popup where its first row needs it, so row order is menu order. Lookups
// by command id or by key scan linearly and take the first match. The key list is derived from the
// rows once, at its first use, and ends with four fixed keys whose commands have no row. Printer
// setup, exit and help are added to the menu by separate code after the rows.
constexpr int C = Qt::CTRL;
// Both modifiers are plain int, so combining them with a Qt::Key is integer arithmetic and gives
// the int that the keys column and PlotAccelerator::key hold.
constexpr int S = Qt::SHIFT;

// The text after a tab in the third column is only a label; the key itself is bound by the last
// column. The two must be changed together: row 6671 shows "Eingabe" and row 6674 "Entf", yet both
// have {0, 0} and get no entry in the accelerator list. Ids must stay unique, because a second row
// with the same id would never be found by FindPlotMenuRow. BuildPlotMenu also relies on rows
// 6826, 6832, 6833 and 6921 by number.
const PlotMenuRow kRows[] = {
    {6811, "&Datei", "&Neuer Plot", "Plot löschen und Grundeinstellungen wiederherstellen", PlotRule::Always, {0, 0}},
    {6812, "&Datei", "&Plot laden...\tStrg+O", "Als Plot gespeicherte Diagramme und Einstellungen laden", PlotRule::Always, {C|Qt::Key_O, 0}},
    {6813, "&Datei", "Plot speichern...\tStrg+S", "Alle Diagramme und die Einstellung als Plot speichern", PlotRule::Always, {C|Qt::Key_S, 0}},
    {6814, "&Datei", "&Elemente laden...", "Teile eines Plots aus einer Datei laden", PlotRule::Always, {0, 0}},
    {6819, "&Datei", "Diagra&mme, Vorlagen speichern...", "Diagramme oder Diagrammvorlagen in einer Datei speichern", PlotRule::A, {0, 0}},
    {6823, "&Datei|E&xport", "&Plot-Objekt...", "Einen Plot als Objekt zum Einfügen in ein Dokument exportieren", PlotRule::Always, {0, 0}},
    {6824, "&Datei|E&xport", "Grafik in &Datei (Metafile)...", "Plot als Grafik im Enhanced Metafile Format in eine Datei (*.wmf) exportieren (10 Pixel/mm)", PlotRule::A, {0, 0}},
    {6825, "&Datei|E&xport", "Grafik in D&atei, hohe Auflösung...", "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in eine Datei (*.wmf) exportieren", PlotRule::A, {0, 0}},
    {6826, "&Datei|E&xport", "&Grafik in Zwischenablage", "Plot als Grafik im Enhanced Metafile Format in die Zwischenablage exportieren (10 Pixel/mm)", PlotRule::A, {0, 0}},
    {6827, "&Datei|E&xport", "Grafik in Zwischenablage, &hohe Auflösung", "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in die Zwischenablage exportieren", PlotRule::A, {0, 0}},
    {6845, "&Datei", "Datei-&Info...", "Informationen zu Dateien anzeigen", PlotRule::Always, {0, 0}},
    {6846, "&Datei", "&Drucken...\tStrg+P", "Diagramme drucken", PlotRule::A, {C|Qt::Key_P, 0}},
    {6830, "&Bearbeiten", "&Rückgängig\tStrg+Z", nullptr, PlotRule::U, {C|Qt::Key_Z, 0}},
    {6831, "&Bearbeiten", "&Wiederherstellen\tStrg+Shift+Z", nullptr, PlotRule::R, {C|S|Qt::Key_Z, 0}},
    {6672, "&Bearbeiten", "&Kopieren\tStrg+C", "Markiertes Objekt in die Zwischenablage kopieren", PlotRule::M, {C|Qt::Key_C, 0}},
    {6832, "&Bearbeiten", "Alles k&opieren\tStrg+Shift+C", "Gesamten Plot in die Zwischenablage kopieren", PlotRule::Always, {C|S|Qt::Key_C, 0}},
    {6673, "&Bearbeiten", "&Ausschneiden\tStrg+X", "Markiertes Objekt in die Zwischenablage verschieben", PlotRule::M, {C|Qt::Key_X, 0}},
    {6675, "&Bearbeiten", "&Einfügen\tStrg+V", "Objekt aus der Zwischenablage einfügen", PlotRule::P, {C|Qt::Key_V, 0}},
    {6671, "&Bearbeiten", "&Bearbeiten\tEingabe", "Markiertes Objekt bearbeiten", PlotRule::M, {0, 0}},
    {6674, "&Bearbeiten", "&Löschen\tEntf", "Markiertes Objekt löschen", PlotRule::M, {0, 0}},
    {6836, "&Bearbeiten|&Markieren", "&Diagramm", "Ein bestimmtes Diagramm markieren", PlotRule::A, {0, 0}},
    {6837, "&Bearbeiten|&Markieren", "&Kurve", "Eine bestimmte Kurve markieren", PlotRule::Always, {0, 0}},
    {6838, "&Bearbeiten|&Markieren", "&Achse", "Eine bestimmte Achse markieren", PlotRule::Always, {0, 0}},
    {6678, "&Bearbeiten|Ei&nstellungen", "&Fangbereich", "Fangbereich für das Positionieren mit der Maus einstellen", PlotRule::Always, {0, 0}},
    {6679, "&Bearbeiten|Ei&nstellungen", "&Selektionstoleranz", "Abstandstoleranz für das Markieren mit der Maus einstellen", PlotRule::Always, {0, 0}},
    {6833, "&Bearbeiten|Ei&nstellungen", "&Anzahl 'Rückgängig'", nullptr, PlotRule::Always, {0, 0}},
    {6912, "&Ploteinstellungen", "Sch&riftart...\tStrg+R", "Schriftart und Größe auswählen", PlotRule::Always, {C|Qt::Key_R, 0}},
    {6913, "&Ploteinstellungen", "&Hochformat\tStrg+H", "Seitenverhältnis auf Hochformat umstellen", PlotRule::Check, {C|Qt::Key_H, 0}},
    {6914, "&Ploteinstellungen", "&Querformat\tStrg+Q", "Seitenverhältnis auf Querformat umstellen", PlotRule::Check, {C|Qt::Key_Q, 0}},
    {6915, "&Ploteinstellungen", "&Layout...", "Seitenformat, Hintergrund, Palette der Plotfarben bearbeiten", PlotRule::Always, {0, 0}},
    {6917, "&Ploteinstellungen|&Dateiname drucken", "&links unten", "Dateiname links unten auf dem Plot mit ausdrucken", PlotRule::Check, {0, 0}},
    {6918, "&Ploteinstellungen|&Dateiname drucken", "&rechts unten", "Dateiname rechts unten auf dem Plot mit ausdrucken", PlotRule::Check, {0, 0}},
    {6919, "&Ploteinstellungen|&Dateiname drucken", "l&inks oben", "Dateiname links oben auf dem Plot mit ausdrucken", PlotRule::Check, {0, 0}},
    {6920, "&Ploteinstellungen|&Dateiname drucken", "r&echts oben", "Dateiname rechts oben auf dem Plot mit ausdrucken", PlotRule::Check, {0, 0}},
    {6921, "&Ploteinstellungen", "&Beschreibung...", "Kommentar zum Plot einsehen/bearbeiten", PlotRule::Always, {0, 0}},
    {6922, "&Ploteinstellungen", "&Standardpalette...", "Einträge in der Palette der Linienfarben durch Vorgabewerte ersetzen", PlotRule::Always, {0, 0}},
    {6923, "&Ploteinstellungen", "Einstellungen als &Vorgaben speichern...", "Vorgaben für die Erzeugung von Diagrammen speichern", PlotRule::Always, {0, 0}},
    {6891, "D&iagramm", "&Auswählen...\tStrg+D", "Diagramm zur Bearbeitung auswählen", PlotRule::B, {C|Qt::Key_D, 0}},
    {6893, "D&iagramm", "&Neu...", "Ein neues Diagramm entsprechend den gespeicherten Vorgaben erzeugen", PlotRule::Always, {0, 0}},
    {6897, "D&iagramm", "L&öschen...", "Diagramm aus dem Plot entfernen", PlotRule::A, {0, 0}},
    {6898, "D&iagramm", "&Reihenfolge...", "Die Reihenfolge, in der die Diagramme gezeichnet werden, ändern", PlotRule::B, {0, 0}},
    {6900, "D&iagramm", "&Größe, Layout...\tStrg+G", "Größe, Position und Form von Diagrammen ändern", PlotRule::A, {C|Qt::Key_G, 0}},
    {6901, "D&iagramm", "A&utomatisch anordnen...", "Diagramme automatisch anordnen lassen", PlotRule::A, {0, 0}},
    {6902, "D&iagramm", "&Beschriftung...\tStrg+B", "Beschriftung des Diagramms, Einstellungen", PlotRule::A, {C|Qt::Key_B, 0}},
    {6903, "D&iagramm", "&Legende...\tStrg+L", "Legende des aktuellen Diagramms bearbeiten", PlotRule::A, {C|Qt::Key_L, C|Qt::Key_N}},
    {6904, "D&iagramm", "&Kommentar...", "Kommentar zum aktuellen Diagramm einsehen/bearbeiten", PlotRule::A, {0, 0}},
    {6941, "&Achsen", "Sk&alierung, Beschriftung, Layout...\tStrg+A", "Skalierung, Beschriftung und Layout der Achsen ändern", PlotRule::A, {C|Qt::Key_A, 0}},
    {6942, "&Achsen", "Alle a&npassen", "Alle Achsen des aktuellen Diagramms automatisch skalieren und teilen", PlotRule::C1, {0, 0}},
    {6944, "&Achsen", "&Farbskalen...", nullptr, PlotRule::A, {0, 0}},
    {6945, "&Achsen", "&X und Y vertauschen", "X- und Y-Achsen vertauschen", PlotRule::A, {0, 0}},
    {6946, "&Achsen", "&Verwalten...", "Achsen erzeugen und löschen", PlotRule::A, {0, 0}},
    {6949, "&Achsen|&Stile für alle Achsen|&Teilungsmarken", "&innen", "Teilungsstriche aller Achsen nach innen legen", PlotRule::A, {0, 0}},
    {6950, "&Achsen|&Stile für alle Achsen|&Teilungsmarken", "&zentriert", "Teilungsstriche aller Achsen nach zentrieren", PlotRule::A, {0, 0}},
    {6951, "&Achsen|&Stile für alle Achsen|&Teilungsmarken", "&außen", "Teilungsstriche aller Achsen nach außen legen", PlotRule::A, {0, 0}},
    {6952, "&Achsen|&Stile für alle Achsen|&Teilungsmarken", "an a&llen Achsen", "Teilungsstriche an allen Achsen zeichnen", PlotRule::A, {0, 0}},
    {6954, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&aus (1. Gruppe)", "Rasterlinien in der ersten Achsengruppe abschalten", PlotRule::A, {0, 0}},
    {6955, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&ein (1. Gruppe)", "Rasterlinien in der ersten Achsengruppe einschalten", PlotRule::A, {0, 0}},
    {6956, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&punktiert", "Rasterlinien aller Achsen gepunktet zeichnen", PlotRule::A, {0, 0}},
    {6957, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&gestrichelt", "Rasterlinien aller Achsen gestrichelt zeichnen", PlotRule::A, {0, 0}},
    {6958, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&durchgehend", nullptr, PlotRule::A, {0, 0}},
    {6960, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "auch an &Zwischenteilungen", nullptr, PlotRule::A, {0, 0}},
    {6959, "&Achsen|&Stile für alle Achsen|&Rasterlinien", "&nicht an Zwischenteilungen", nullptr, PlotRule::A, {0, 0}},
    {6711, "&Kurven", "Darstellung...\tStrg+K", "Symbole und Linienart wählen", PlotRule::CT, {C|Qt::Key_K, 0}},
    {6713, "&Kurven|&Daten", "&Bearbeiten", "Fenster zur Bearbeitung der Datenwerte einer Kurve öffnen", PlotRule::C1, {0, 0}},
    {6714, "&Kurven|&Daten", "&X und Y vertauschen", nullptr, PlotRule::C1, {0, 0}},
    {6715, "&Kurven|&Daten", "Ersetzen durch &Datensatzkopie...", "Einen Datensatz der Applikation in eine Kurve kopieren", PlotRule::C1, {0, 0}},
    {6716, "&Kurven|&Daten", "Ersetzen durch &Referenz auf Datensatz...", "Einen Datensatz der Applikation durch eine Kurve referenzieren", PlotRule::C1, {0, 0}},
    {6717, "&Kurven|&Daten", "Referenzierte Daten &kopieren...", "Einen referenzierten Datensatz in eine Kopie umwandeln", PlotRule::CR, {0, 0}},
    {6718, "&Kurven|&Daten", "&Auslagern in Datensatz...", "Daten einer Kurve in einen Datensatz der Applikation auslagern", PlotRule::C1, {0, 0}},
    {6719, "&Kurven|&Daten", "&Exportieren in Datensatz...", "Daten einer Kurve in einen Datensatz der Applikation kopieren", PlotRule::C1, {0, 0}},
    {6720, "&Kurven|&Daten", "Ersetzen durch Daten einer anderen K&urve...", "Die Daten einer Kurve (ohne Fehler- oder Vektordaten) in eine andere kopieren", PlotRule::C1, {0, 0}},
    {6721, "&Kurven|&Daten", "... einschließlich Fehler-/&Vektordaten...", "Die Daten einer Kurve (einschließlich Fehler- oder Vektordaten) in eine andere kopieren", PlotRule::C1, {0, 0}},
    {6722, "&Kurven|&Daten", "Aus Datei &laden...", "Daten einer Kurve durch einen gespeicheren Datensatz ersetzen", PlotRule::C1, {0, 0}},
    {6723, "&Kurven|&Daten", "&Zusatz-/Fehler-/Vektor-Daten verwalten...", nullptr, PlotRule::C1, {0, 0}},
    {6742, "&Kurven", "&Texte...\tStrg+T", "Freie Texte zu den Kurven eingeben", PlotRule::C1, {C|Qt::Key_T, 0}},
    {6743, "&Kurven", "&Polynome...\tStrg+Y", "Polynomfit durchführen", PlotRule::C1, {C|Qt::Key_Y, 0}},
    {6744, "&Kurven", "&Fehlerbalken, Vektoren...\tStrg+F", "Fehlerbalken- und Vektordarstellung definieren", PlotRule::C1, {C|Qt::Key_F, 0}},
    {6746, "&Kurven", "&Löschen...", "Kurven löschen", PlotRule::C1, {0, 0}},
    {6747, "&Kurven", "&Neue Kurve...", "Eine neue Kurve erzeugen", PlotRule::A, {0, 0}},
    {6748, "&Kurven", "&Zuordnen zu Achsen...", "Kurven einer Achsengruppe zuordnen", PlotRule::C1, {0, 0}},
    {6749, "&Kurven", "&Reihenfolge...", "Die Reihenfolge, in der die Kurven gezeichnet werden, ändern", PlotRule::C2, {0, 0}},
    {6770, "&Kurven|&Vorlage", "&Erzeugen aus einer Kurve...", "Eine Kurve als Vorlage für neue Kurven auswählen", PlotRule::C1, {0, 0}},
    {6771, "&Kurven|&Vorlage", "&Laden aus einer Datei...", "Die Vorlage für neue Kurven aus einer Datei laden", PlotRule::A, {0, 0}},
    {6772, "&Kurven|&Vorlage", "&Anwenden auf Kurven...", "Die Kurvenvorlage auf ausgewählte Kurven anwenden", PlotRule::CT2, {0, 0}},
    {6773, "&Kurven|&Vorlage", "L&öschen", "Die Kurvenvorlage aus dem Diagramm entfernen", PlotRule::T, {0, 0}},
    {6775, "&Kurven|&Vorlage|&Regeln definieren", "&Farben durchlaufen", "Nach einer Anwendung die nächste Farbe der Kurvenvorlagen wählen", PlotRule::Check, {0, 0}},
    {6776, "&Kurven|&Vorlage|&Regeln definieren", "&Symbole durchlaufen", "Nach einer Anwendung das nächste Symbol der Kurvenvorlagen wählen", PlotRule::Check, {0, 0}},
    {6777, "&Kurven|&Vorlage|&Regeln definieren", "&Muster durchlaufen", "Nach einer Anwendung das Linienmuster verändern", PlotRule::Check, {0, 0}},
    {6778, "&Kurven|&Vorlage|&Regeln definieren", "Muster&dichte variieren", "Nach einer Anwendung die Dichte des Linienmusters verändern", PlotRule::Check, {0, 0}},
    {6779, "&Kurven|&Vorlage|&Regeln definieren", "&Linienbreite durchlaufen", "Nach einer Anwendung die Linienbreite verändern", PlotRule::Check, {0, 0}},
    {6780, "&Kurven|&Vorlage", "Regeln einmal ausführen", "Regeln so ausführen, wie sie nach einer Anwendung der Vorlage ausgeführt werden", PlotRule::T, {0, 0}},
    {6785, "&Kurven|&Stile für alle Kurven|&Kurvenlinien", "&An", "Alle Kurvenlinien anschalten", PlotRule::C1, {0, 0}},
    {6786, "&Kurven|&Stile für alle Kurven|&Kurvenlinien", "A&us", "Alle Kurvenlinien abschalten", PlotRule::C1, {0, 0}},
    {6788, "&Kurven|&Stile für alle Kurven|&Symbole", "&An", "Symbole für alle Kurven aktivieren", PlotRule::C1, {0, 0}},
    {6789, "&Kurven|&Stile für alle Kurven|&Symbole", "A&us", "Symbole für alle Kurven abschalten", PlotRule::C1, {0, 0}},
    {6790, "&Kurven|&Stile für alle Kurven|&Symbole", "&Größe skalieren", "Symbole vergrößern oder verkleinern", PlotRule::C1, {0, 0}},
    {6791, "&Kurven|&Stile für alle Kurven|&Symbole", "Ge&füllt", "Geschlossene Symbole füllen", PlotRule::C1, {0, 0}},
    {6792, "&Kurven|&Stile für alle Kurven|&Symbole", "&Offen", "Geschlossene Symbole offen (ungefüllt) zeichnen", PlotRule::C1, {0, 0}},
    {6793, "&Kurven|&Stile für alle Kurven|&Symbole", "&Randlinienfarbe", "Farbe der Randlinie von geschlossenen Symbolen (und Balken) wählen", PlotRule::C1, {0, 0}},
    {6782, "&Kurven", "&Indizes anzeigen\tStrg+I", "Indizes zu den Kurven anzeigen (nur auf dem Bildschirm)", PlotRule::IX, {C|Qt::Key_I, 0}},
    {6881, "A&nsicht", "&Entwurf\tStrg+E", "Entwurfsmodus: nur aktuelles Diagramm zeichnen", PlotRule::Check, {C|Qt::Key_E, 0}},
    {6882, "A&nsicht", "Entwurf (&alle)", "Entwurfsmodus: kein Diagramm zeichnen", PlotRule::Check, {0, 0}},
    {6884, "A&nsicht|&Seitenverhältnis", "&Fenster anpassen", "Fenstergröße an das Papierformat anpassen", PlotRule::Check, {0, 0}},
    {6885, "A&nsicht|&Seitenverhältnis", "&Darstellung anpassen", "Plotdarstellung an das Papierformat anpassen", PlotRule::Check, {0, 0}},
    {6886, "A&nsicht|&Seitenverhältnis", "&Anpassen und begrenzen", "Plotdarstellung an das Papierformat anpassen und darauf begrenzen", PlotRule::Check, {0, 0}},
    {6887, "A&nsicht|&Seitenverhältnis", "&Ignorieren", "Plot auf gesamtes Fenster abbilden", PlotRule::Check, {0, 0}},
    {6888, "A&nsicht", "&Zoom", "Aktuelles Diagramm auf Fenstergröße zoomen", PlotRule::Check, {0, 0}},
    {6889, "A&nsicht", "&Bedruckbaren Bereich markieren", "Bedruckbaren Bereich des Papiers im aktuellen Drucker markieren", PlotRule::Check, {0, 0}},
};

// The application's items that menu 6800 carries.
constexpr int kPrinterSetup = kPrinterSetupCommand;
// This id has no row in kRows, so PlotCommandRule answers Always for it. The same holds for the
// two ids below.
constexpr int kExit = 24310;
constexpr int kHelpContents = 11701;
// BuildPlotMenu makes no item for this id; it is reached by the Ctrl+Shift+F4 entry that
// PlotAccelerators appends.
constexpr int kShiftF4Command = 11715;
// Such an item has neither hint nor rule nor keys of its own; a shortcut named in its text has to
// be bound in PlotAccelerators, as is done for F1.
struct AppItem {
    int id;
    const char* text;
};
// Array order is the order of the items in the help popup.
const AppItem kHelpItems[] = {
    {kHelpContents, "I&nhalt\tF1"},
    {11703, "&Hilfe verwenden"},
    {11704, "&Altes Hilfesystem verwenden"},
    {11705, "&Info über..."},
};

// The popup below parent with that title, made when missing.
QMenu* SubPopup(QWidget* parent, QMenuBar* bar, const std::string& title)
{
    // The comparison covers the whole title including the ampersand, so rows share a popup only if
    // they spell its path segment identically. "&Daten" and "D&aten" would give two popups side by
    // side.
    const QString t = ToQ(title);
    // With a bar, its top level is searched and parent may be null. Without one, parent must
    // really be a QMenu, since the cast is not checked.
    const QList<QAction*> actions = bar ? bar->actions() : static_cast<QMenu*>(parent)->actions();
    // Only actions that open a menu count, so a command item that happens to bear the same text is
    // passed over.
    for (QAction* a : actions)
        if (a->menu() && a->text() == t)
            return a->menu();
    // addMenu appends at the end and leaves the new popup in the ownership of the bar or menu it
    // is called on. A popup therefore stands where the first row naming it was met.
    if (bar)
        return bar->addMenu(t);
    return static_cast<QMenu*>(parent)->addMenu(t);
}

// The item and its link to target come from AddCommandItem; only the status tip is added here. A
// null hint is allowed and leaves the action without a tip.
QAction* AddItem(QMenu* menu, int id, const char* text, const char* hint, PWindow* target)
{
    QAction* a = AddCommandItem(menu, id, text, target);
    // The hints contain umlauts as UTF-8 bytes, hence the explicit conversion.
    if (hint)
        a->setStatusTip(QString::fromUtf8(hint));
    return a;
}

}  // namespace

// The span views the static table, so it stays valid for the whole run and costs no copy.
std::span<const PlotMenuRow> PlotMenuRows()
{
    return kRows;
}

// The result points into the static table: it stays valid for the whole run and must not be freed.
// Null is an ordinary answer for the application's own commands such as exit.
const PlotMenuRow* FindPlotMenuRow(int id)
{
    for (const PlotMenuRow& r : kRows)
        if (r.id == id)
            return &r;
    return nullptr;
}

// Null has two causes, an id without a row and a row without a hint such as 6830, so it does not
// tell whether the command exists.
const char* PlotCommandHint(int id)
{
    // The printer setup hint is defined with that command, outside the table, and is therefore
    // answered before the row lookup.
    if (id == kPrinterSetup)
        return kPrinterSetupHint;
    const PlotMenuRow* row = FindPlotMenuRow(id);
    return row ? row->hint : nullptr;
}

// An id without a row falls back to Always, which keeps exit and help available; a mistyped id
// gets the same answer and goes unnoticed. For example, 6749 gives C2 and 24310 gives Always.
PlotRule PlotCommandRule(int id)
{
    // The target diagram has no item but the rule of its hint.
    if (id == 11712)
        return PlotRule::A;
    const PlotMenuRow* r = FindPlotMenuRow(id);
    return r ? r->rule : PlotRule::Always;
}

// Meant to run once per bar: a second run would find the popups of the first and add the items to
// them again. The rows come first, then the application's part of the file popup, then help, which
// puts help last on the bar.
void BuildPlotMenu(QMenuBar* bar, PWindow* target)
{
    // Kept beyond the loop, because the printer and exit items are added to this popup only after
    // all rows are placed.
    QMenu* file = nullptr;
    // Kept across rows, because one extra item for this popup is added while the loop stands in a
    // nested one.
    QMenu* edit = nullptr;
    for (const PlotMenuRow& row : kRows) {
        // Reset for each row, so that its first path segment is looked up on the bar and not below
        // the popup of the previous row.
        QMenu* menu = nullptr;
        std::string path = row.popup;
        size_t start = 0;
        // Each pass resolves one path segment. For "&Datei|E&xport" the first pass finds the bar
        // at index 6, takes "&Datei" and sets start to 7; the second finds no further bar, takes
        // "E&xport" and leaves the loop. A path without a bar needs one pass. Afterwards menu is
        // the innermost popup.
        for (;;) {
            const size_t sep = path.find('|', start);
            // At the last segment the length is npos, for which substr takes the rest of the
            // string.
            const std::string title = path.substr(start, sep == std::string::npos ? std::string::npos : sep - start);
            // The bar is passed only while menu is still null, that is for the first segment; from
            // then on the popup just found is the parent of the next one.
            menu = SubPopup(menu, menu ? nullptr : bar, title);
            if (sep == std::string::npos)
                break;
            start = sep + 1;
        }
        // The innermost popup of the very first row becomes the file popup, so the table has to
        // begin with a row directly in "&Datei". If an export row came first, printer setup and
        // exit would land in the export popup.
        if (!file)
            file = menu;
        // The whole path is compared, not its last segment, so "&Bearbeiten|&Markieren" does not
        // match. Row 6830 sets the pointer, well before row 6833 needs it.
        if (!edit && std::strcmp(row.popup, "&Bearbeiten") == 0)
            edit = menu;
        // Must precede the two special cases below, which place their extra item behind this one.
        AddItem(menu, row.id, row.text, row.hint, target);
        // The two items that "&Bearbeiten" repeats, after the whole-plot copy.
        if (row.id == 6832) {
            // The repeated item carries the id and hint of row 6826 under another text, so both
            // items send the same command. The pointer is used without a test and relies on that
            // row being in the table.
            const PlotMenuRow* graphic = FindPlotMenuRow(6826);
            AddItem(menu, graphic->id, "&Grafik kopieren", graphic->hint, target);
        }
        // Row 6833 closes the nested settings popup, so menu is that popup here. Adding to edit
        // instead puts the description item one level higher, behind the settings popup and at the
        // end of "&Bearbeiten".
        if (row.id == 6833) {
            const PlotMenuRow* description = FindPlotMenuRow(6921);
            AddItem(edit, description->id, "Bes&chreibung...", description->hint, target);
        }
    }
    // Adding these after the loop keeps them below all rows of the file popup.
    file->addSeparator();
    AddItem(file, kPrinterSetup, "D&rucker einrichten...", kPrinterSetupHint, target);
    file->addSeparator();
    // The shortcut in this text is a label only; PlotAccelerators has no entry for Alt+F4.
    AddItem(file, kExit, "Beenden\tAlt+F4", nullptr, target);
    // No row names this popup, so it is added directly without a search for an existing one.
    QMenu* help = bar->addMenu(QString::fromUtf8("&Hilfe"));
    for (const AppItem& item : kHelpItems)
        AddItem(help, item.id, item.text, nullptr, target);
}

// The list is built by the lambda on the first call and then shared, so the reference stays valid
// for the whole run. Its order matters to PlotKeyCommand, which takes the first entry with a
// matching key.
const std::vector<PlotAccelerator>& PlotAccelerators()
{
    static const std::vector<PlotAccelerator> table = [] {
        std::vector<PlotAccelerator> t;
        // A row yields one entry for each key that is not 0. Row 6903 gives two, Ctrl+L and
        // Ctrl+N, both with command 6903; a row with {0, 0} gives none.
        for (const PlotMenuRow& row : kRows)
            for (int key : row.keys)
                if (key != 0)
                    t.push_back({key, row.id});
        // The fixed keys come after the rows, so a row that used one of these combinations would
        // take precedence over them.
        t.push_back({C | S | Qt::Key_F4, kShiftF4Command});
        // Three combinations lead to the same help command; the menu text names only F1.
        t.push_back({Qt::Key_F1, kHelpContents});
        t.push_back({C | Qt::Key_F1, kHelpContents});
        t.push_back({C | Qt::Key_Escape, kHelpContents});
        return t;
    }();
    return table;
}

// The comparison is exact, modifiers included: Ctrl+Z gives 6830 and Ctrl+Shift+Z gives 6831. A
// caller has to combine modifiers and key just as the table does, since an additional modifier bit
// prevents a match. The answer 0 is unambiguous because no entry has command 0.
int PlotKeyCommand(int keyCombination)
{
    for (const PlotAccelerator& a : PlotAccelerators())
        if (a.key == keyCombination)
            return a.command;
    return 0;
}
