// Menu 6800 of the plot window, row by row against the window's command
// list (id, menu path and text, keys, status hint, enabling rule, and
// whether the command runs yet), and the rules on pages of none, one and
// two diagrams as the frame's enablers report them.
#include "plotwin/PlotMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// One row of the expected menu. The strings are compared byte for byte with what the menu holds,
// so the path carries the "&" of the mnemonics and the tab with the German key name, while the
// keys are the portable names that QKeySequence parses. Row 6812 therefore has "Strg+O" in its
// path and "Ctrl+O" in its keys.
struct ExpectedRow {
    // The number each action carries in its data. The test finds the item by it, and the key, rule
    // and handler lookups are asked with it.
    int id;
    const char* path;   // popups and item text, " > " between them
    const char* keys;   // portable key texts, ", " between them
    // Must equal the item's status tip exactly. An empty hint is checked too: the item must then
    // have no status tip.
    const char* hint;
    // Translated by RuleOf. Behind a check mark the words only describe the state for the reader,
    // since every such row compares as PlotRule::Check.
    const char* rule;   // "" always, "✓ ..." a check mark
    bool runs;          // the command has its handler
};

// The order of the rows is not checked, because each one is looked up by its id. A new menu
// command needs a row here and a new total in the count check of the test below, otherwise the
// comparison with PlotMenuRows() fails. A row with empty keys makes no statement about keys:
// nothing checks that such a command has none.
const ExpectedRow kExpected[] = {
    {6811, "&Datei > &Neuer Plot", "", "Plot löschen und Grundeinstellungen wiederherstellen", "", true},
    {6812, "&Datei > &Plot laden...\tStrg+O", "Ctrl+O", "Als Plot gespeicherte Diagramme und Einstellungen laden", "", true},
    {6813, "&Datei > Plot speichern...\tStrg+S", "Ctrl+S", "Alle Diagramme und die Einstellung als Plot speichern", "", true},
    {6814, "&Datei > &Elemente laden...", "", "Teile eines Plots aus einer Datei laden", "", true},
    {6819, "&Datei > Diagra&mme, Vorlagen speichern...", "", "Diagramme oder Diagrammvorlagen in einer Datei speichern", "A", true},
    {6823, "&Datei > E&xport > &Plot-Objekt...", "", "Einen Plot als Objekt zum Einfügen in ein Dokument exportieren", "", true},
    {6824, "&Datei > E&xport > Grafik in &Datei (Metafile)...", "", "Plot als Grafik im Enhanced Metafile Format in eine Datei (*.wmf) exportieren (10 Pixel/mm)", "A", true},
    {6825, "&Datei > E&xport > Grafik in D&atei, hohe Auflösung...", "", "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in eine Datei (*.wmf) exportieren", "A", true},
    {6826, "&Datei > E&xport > &Grafik in Zwischenablage", "", "Plot als Grafik im Enhanced Metafile Format in die Zwischenablage exportieren (10 Pixel/mm)", "A", true},
    {6827, "&Datei > E&xport > Grafik in Zwischenablage, &hohe Auflösung", "", "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in die Zwischenablage exportieren", "A", true},
    {6845, "&Datei > Datei-&Info...", "", "Informationen zu Dateien anzeigen", "", true},
    {6846, "&Datei > &Drucken...\tStrg+P", "Ctrl+P", "Diagramme drucken", "A", true},
    {6830, "&Bearbeiten > &Rückgängig\tStrg+Z", "Ctrl+Z", "", "U", true},
    {6831, "&Bearbeiten > &Wiederherstellen\tStrg+Shift+Z", "Ctrl+Shift+Z", "", "R", true},
    {6672, "&Bearbeiten > &Kopieren\tStrg+C", "Ctrl+C", "Markiertes Objekt in die Zwischenablage kopieren", "M", true},
    {6832, "&Bearbeiten > Alles k&opieren\tStrg+Shift+C", "Ctrl+Shift+C", "Gesamten Plot in die Zwischenablage kopieren", "", true},
    {6673, "&Bearbeiten > &Ausschneiden\tStrg+X", "Ctrl+X", "Markiertes Objekt in die Zwischenablage verschieben", "M", true},
    {6675, "&Bearbeiten > &Einfügen\tStrg+V", "Ctrl+V", "Objekt aus der Zwischenablage einfügen", "P", true},
    {6671, "&Bearbeiten > &Bearbeiten\tEingabe", "", "Markiertes Objekt bearbeiten", "M", true},
    {6674, "&Bearbeiten > &Löschen\tEntf", "", "Markiertes Objekt löschen", "M", true},
    {6836, "&Bearbeiten > &Markieren > &Diagramm", "", "Ein bestimmtes Diagramm markieren", "A", true},
    {6837, "&Bearbeiten > &Markieren > &Kurve", "", "Eine bestimmte Kurve markieren", "", true},
    {6838, "&Bearbeiten > &Markieren > &Achse", "", "Eine bestimmte Achse markieren", "", true},
    {6678, "&Bearbeiten > Ei&nstellungen > &Fangbereich", "", "Fangbereich für das Positionieren mit der Maus einstellen", "", true},
    {6679, "&Bearbeiten > Ei&nstellungen > &Selektionstoleranz", "", "Abstandstoleranz für das Markieren mit der Maus einstellen", "", true},
    {6833, "&Bearbeiten > Ei&nstellungen > &Anzahl 'Rückgängig'", "", "", "", true},
    {6912, "&Ploteinstellungen > Sch&riftart...\tStrg+R", "Ctrl+R", "Schriftart und Größe auswählen", "", true},
    {6913, "&Ploteinstellungen > &Hochformat\tStrg+H", "Ctrl+H", "Seitenverhältnis auf Hochformat umstellen", "✓ paper height > width", true},
    {6914, "&Ploteinstellungen > &Querformat\tStrg+Q", "Ctrl+Q", "Seitenverhältnis auf Querformat umstellen", "✓ paper width > height", true},
    {6915, "&Ploteinstellungen > &Layout...", "", "Seitenformat, Hintergrund, Palette der Plotfarben bearbeiten", "", true},
    {6917, "&Ploteinstellungen > &Dateiname drucken > &links unten", "", "Dateiname links unten auf dem Plot mit ausdrucken", "✓ FNamePrnPos = 1", true},
    {6918, "&Ploteinstellungen > &Dateiname drucken > &rechts unten", "", "Dateiname rechts unten auf dem Plot mit ausdrucken", "✓ FNamePrnPos = 2", true},
    {6919, "&Ploteinstellungen > &Dateiname drucken > l&inks oben", "", "Dateiname links oben auf dem Plot mit ausdrucken", "✓ FNamePrnPos = 3", true},
    {6920, "&Ploteinstellungen > &Dateiname drucken > r&echts oben", "", "Dateiname rechts oben auf dem Plot mit ausdrucken", "✓ FNamePrnPos = 4", true},
    {6921, "&Ploteinstellungen > &Beschreibung...", "", "Kommentar zum Plot einsehen/bearbeiten", "", true},
    {6922, "&Ploteinstellungen > &Standardpalette...", "", "Einträge in der Palette der Linienfarben durch Vorgabewerte ersetzen", "", true},
    {6923, "&Ploteinstellungen > Einstellungen als &Vorgaben speichern...", "", "Vorgaben für die Erzeugung von Diagrammen speichern", "", true},
    {6891, "D&iagramm > &Auswählen...\tStrg+D", "Ctrl+D", "Diagramm zur Bearbeitung auswählen", "B", true},
    {6893, "D&iagramm > &Neu...", "", "Ein neues Diagramm entsprechend den gespeicherten Vorgaben erzeugen", "", true},
    {6897, "D&iagramm > L&öschen...", "", "Diagramm aus dem Plot entfernen", "A", true},
    {6898, "D&iagramm > &Reihenfolge...", "", "Die Reihenfolge, in der die Diagramme gezeichnet werden, ändern", "B", true},
    {6900, "D&iagramm > &Größe, Layout...\tStrg+G", "Ctrl+G", "Größe, Position und Form von Diagrammen ändern", "A", true},
    {6901, "D&iagramm > A&utomatisch anordnen...", "", "Diagramme automatisch anordnen lassen", "A", true},
    {6902, "D&iagramm > &Beschriftung...\tStrg+B", "Ctrl+B", "Beschriftung des Diagramms, Einstellungen", "A", true},
    {6903, "D&iagramm > &Legende...\tStrg+L", "Ctrl+L, Ctrl+N", "Legende des aktuellen Diagramms bearbeiten", "A", true},
    {6904, "D&iagramm > &Kommentar...", "", "Kommentar zum aktuellen Diagramm einsehen/bearbeiten", "A", true},
    {6941, "&Achsen > Sk&alierung, Beschriftung, Layout...\tStrg+A", "Ctrl+A", "Skalierung, Beschriftung und Layout der Achsen ändern", "A", true},
    {6942, "&Achsen > Alle a&npassen", "", "Alle Achsen des aktuellen Diagramms automatisch skalieren und teilen", "C1", true},
    {6944, "&Achsen > &Farbskalen...", "", "", "A", true},
    {6945, "&Achsen > &X und Y vertauschen", "", "X- und Y-Achsen vertauschen", "A", true},
    {6946, "&Achsen > &Verwalten...", "", "Achsen erzeugen und löschen", "A", true},
    {6949, "&Achsen > &Stile für alle Achsen > &Teilungsmarken > &innen", "", "Teilungsstriche aller Achsen nach innen legen", "A", true},
    {6950, "&Achsen > &Stile für alle Achsen > &Teilungsmarken > &zentriert", "", "Teilungsstriche aller Achsen nach zentrieren", "A", true},
    {6951, "&Achsen > &Stile für alle Achsen > &Teilungsmarken > &außen", "", "Teilungsstriche aller Achsen nach außen legen", "A", true},
    {6952, "&Achsen > &Stile für alle Achsen > &Teilungsmarken > an a&llen Achsen", "", "Teilungsstriche an allen Achsen zeichnen", "A", true},
    {6954, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &aus (1. Gruppe)", "", "Rasterlinien in der ersten Achsengruppe abschalten", "A", true},
    {6955, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &ein (1. Gruppe)", "", "Rasterlinien in der ersten Achsengruppe einschalten", "A", true},
    {6956, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &punktiert", "", "Rasterlinien aller Achsen gepunktet zeichnen", "A", true},
    {6957, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &gestrichelt", "", "Rasterlinien aller Achsen gestrichelt zeichnen", "A", true},
    {6958, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &durchgehend", "", "", "A", true},
    {6960, "&Achsen > &Stile für alle Achsen > &Rasterlinien > auch an &Zwischenteilungen", "", "", "A", true},
    {6959, "&Achsen > &Stile für alle Achsen > &Rasterlinien > &nicht an Zwischenteilungen", "", "", "A", true},
    {6711, "&Kurven > Darstellung...\tStrg+K", "Ctrl+K", "Symbole und Linienart wählen", "CT", true},
    {6713, "&Kurven > &Daten > &Bearbeiten", "", "Fenster zur Bearbeitung der Datenwerte einer Kurve öffnen", "C1", true},
    {6714, "&Kurven > &Daten > &X und Y vertauschen", "", "", "C1", true},
    {6715, "&Kurven > &Daten > Ersetzen durch &Datensatzkopie...", "", "Einen Datensatz der Applikation in eine Kurve kopieren", "C1", true},
    {6716, "&Kurven > &Daten > Ersetzen durch &Referenz auf Datensatz...", "", "Einen Datensatz der Applikation durch eine Kurve referenzieren", "C1", true},
    {6717, "&Kurven > &Daten > Referenzierte Daten &kopieren...", "", "Einen referenzierten Datensatz in eine Kopie umwandeln", "CR", true},
    {6718, "&Kurven > &Daten > &Auslagern in Datensatz...", "", "Daten einer Kurve in einen Datensatz der Applikation auslagern", "C1", true},
    {6719, "&Kurven > &Daten > &Exportieren in Datensatz...", "", "Daten einer Kurve in einen Datensatz der Applikation kopieren", "C1", true},
    {6720, "&Kurven > &Daten > Ersetzen durch Daten einer anderen K&urve...", "", "Die Daten einer Kurve (ohne Fehler- oder Vektordaten) in eine andere kopieren", "C1", true},
    {6721, "&Kurven > &Daten > ... einschließlich Fehler-/&Vektordaten...", "", "Die Daten einer Kurve (einschließlich Fehler- oder Vektordaten) in eine andere kopieren", "C1", true},
    {6722, "&Kurven > &Daten > Aus Datei &laden...", "", "Daten einer Kurve durch einen gespeicheren Datensatz ersetzen", "C1", true},
    {6723, "&Kurven > &Daten > &Zusatz-/Fehler-/Vektor-Daten verwalten...", "", "", "C1", true},
    {6742, "&Kurven > &Texte...\tStrg+T", "Ctrl+T", "Freie Texte zu den Kurven eingeben", "C1", true},
    {6743, "&Kurven > &Polynome...\tStrg+Y", "Ctrl+Y", "Polynomfit durchführen", "C1", true},
    {6744, "&Kurven > &Fehlerbalken, Vektoren...\tStrg+F", "Ctrl+F", "Fehlerbalken- und Vektordarstellung definieren", "C1", true},
    {6746, "&Kurven > &Löschen...", "", "Kurven löschen", "C1", true},
    {6747, "&Kurven > &Neue Kurve...", "", "Eine neue Kurve erzeugen", "A", true},
    {6748, "&Kurven > &Zuordnen zu Achsen...", "", "Kurven einer Achsengruppe zuordnen", "C1", true},
    {6749, "&Kurven > &Reihenfolge...", "", "Die Reihenfolge, in der die Kurven gezeichnet werden, ändern", "C2", true},
    {6770, "&Kurven > &Vorlage > &Erzeugen aus einer Kurve...", "", "Eine Kurve als Vorlage für neue Kurven auswählen", "C1", true},
    {6771, "&Kurven > &Vorlage > &Laden aus einer Datei...", "", "Die Vorlage für neue Kurven aus einer Datei laden", "A", true},
    {6772, "&Kurven > &Vorlage > &Anwenden auf Kurven...", "", "Die Kurvenvorlage auf ausgewählte Kurven anwenden", "CT2", true},
    {6773, "&Kurven > &Vorlage > L&öschen", "", "Die Kurvenvorlage aus dem Diagramm entfernen", "T", true},
    {6775, "&Kurven > &Vorlage > &Regeln definieren > &Farben durchlaufen", "", "Nach einer Anwendung die nächste Farbe der Kurvenvorlagen wählen", "✓ TemplateRules bit 1", true},
    {6776, "&Kurven > &Vorlage > &Regeln definieren > &Symbole durchlaufen", "", "Nach einer Anwendung das nächste Symbol der Kurvenvorlagen wählen", "✓ TemplateRules bit 2", true},
    {6777, "&Kurven > &Vorlage > &Regeln definieren > &Muster durchlaufen", "", "Nach einer Anwendung das Linienmuster verändern", "✓ TemplateRules bit 4", true},
    {6778, "&Kurven > &Vorlage > &Regeln definieren > Muster&dichte variieren", "", "Nach einer Anwendung die Dichte des Linienmusters verändern", "✓ TemplateRules bit 8", true},
    {6779, "&Kurven > &Vorlage > &Regeln definieren > &Linienbreite durchlaufen", "", "Nach einer Anwendung die Linienbreite verändern", "✓ TemplateRules bit 16", true},
    {6780, "&Kurven > &Vorlage > Regeln einmal ausführen", "", "Regeln so ausführen, wie sie nach einer Anwendung der Vorlage ausgeführt werden", "T", true},
    {6785, "&Kurven > &Stile für alle Kurven > &Kurvenlinien > &An", "", "Alle Kurvenlinien anschalten", "C1", true},
    {6786, "&Kurven > &Stile für alle Kurven > &Kurvenlinien > A&us", "", "Alle Kurvenlinien abschalten", "C1", true},
    {6788, "&Kurven > &Stile für alle Kurven > &Symbole > &An", "", "Symbole für alle Kurven aktivieren", "C1", true},
    {6789, "&Kurven > &Stile für alle Kurven > &Symbole > A&us", "", "Symbole für alle Kurven abschalten", "C1", true},
    {6790, "&Kurven > &Stile für alle Kurven > &Symbole > &Größe skalieren", "", "Symbole vergrößern oder verkleinern", "C1", true},
    {6791, "&Kurven > &Stile für alle Kurven > &Symbole > Ge&füllt", "", "Geschlossene Symbole füllen", "C1", true},
    {6792, "&Kurven > &Stile für alle Kurven > &Symbole > &Offen", "", "Geschlossene Symbole offen (ungefüllt) zeichnen", "C1", true},
    {6793, "&Kurven > &Stile für alle Kurven > &Symbole > &Randlinienfarbe", "", "Farbe der Randlinie von geschlossenen Symbolen (und Balken) wählen", "C1", true},
    {6782, "&Kurven > &Indizes anzeigen\tStrg+I", "Ctrl+I", "Indizes zu den Kurven anzeigen (nur auf dem Bildschirm)", "IX", true},
    {6881, "A&nsicht > &Entwurf\tStrg+E", "Ctrl+E", "Entwurfsmodus: nur aktuelles Diagramm zeichnen", "✓ outline mode 1", true},
    {6882, "A&nsicht > Entwurf (&alle)", "", "Entwurfsmodus: kein Diagramm zeichnen", "✓ outline mode -1", true},
    {6884, "A&nsicht > &Seitenverhältnis > &Fenster anpassen", "", "Fenstergröße an das Papierformat anpassen", "✓ AspectMode 0", true},
    {6885, "A&nsicht > &Seitenverhältnis > &Darstellung anpassen", "", "Plotdarstellung an das Papierformat anpassen", "✓ AspectMode 2", true},
    {6886, "A&nsicht > &Seitenverhältnis > &Anpassen und begrenzen", "", "Plotdarstellung an das Papierformat anpassen und darauf begrenzen", "✓ AspectMode 3", true},
    {6887, "A&nsicht > &Seitenverhältnis > &Ignorieren", "", "Plot auf gesamtes Fenster abbilden", "✓ AspectMode 1", true},
    {6888, "A&nsicht > &Zoom", "", "Aktuelles Diagramm auf Fenstergröße zoomen", "✓ zoom", true},
    {6889, "A&nsicht > &Bedruckbaren Bereich markieren", "", "Bedruckbaren Bereich des Papiers im aktuellen Drucker markieren", "✓ ShowPrintable", true},
};

// The expected texts hold umlauts and are compared as std::string, so the Qt text must become
// UTF-8 bytes that match the literals of the table.
std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Every command item of the bar with the path of popups above it.
void Collect(QMenu* menu, const std::string& path, std::map<int, std::vector<std::pair<std::string, QAction*>>>& out)
{
    // Goes depth first in menu order, so an id that occurs twice has its items in the order of the
    // bar. The checks on 6826 and 6921 depend on that when they read entry 0 and entry 1.
    for (QAction* a : menu->actions()) {
        // A separator carries no command. Without the skip it would be listed under id 0, which is
        // what toInt() gives for empty data.
        if (a->isSeparator())
            continue;
        // The text is taken as it stands, with mnemonic and tab. "&Datei > " and the text "&Neuer
        // Plot" give "&Datei > &Neuer Plot", the path of row 6811.
        const std::string here = path + Utf8(a->text());
        // An action with a popup is only a step of the path and is not recorded itself. Its items
        // get its text and " > " in front, so 6823 arrives as "&Datei > E&xport >
        // &Plot-Objekt...".
        if (a->menu())
            Collect(a->menu(), here + " > ", out);
        else
            out[a->data().toInt()].push_back({here, a});
    }
}

// Turns the rule code of a table row into the enum value that PlotCommandRule returns for the
// command. Check marks are recognised by their prefix, the other codes by an exact match.
PlotRule RuleOf(const std::string& code)
{
    // Built once, at the first call, and shared by all rows. A rule newly used in the table needs
    // its code here. Check has no entry because its texts differ from row to row.
    static const std::map<std::string, PlotRule> kCodes = {
        {"", PlotRule::Always}, {"A", PlotRule::A},     {"B", PlotRule::B},   {"M", PlotRule::M},
        {"P", PlotRule::P},     {"U", PlotRule::U},     {"R", PlotRule::R},   {"C1", PlotRule::C1},
        {"C2", PlotRule::C2},   {"CT", PlotRule::CT},   {"CR", PlotRule::CR}, {"T", PlotRule::T},
        {"CT2", PlotRule::CT2}, {"IX", PlotRule::IX},
    };
    // The three bytes are the check mark in UTF-8, and rfind with position 0 only tests the start
    // of the string. "✓ AspectMode 0" and "✓ zoom" both come out as Check, so the condition named
    // behind the mark is not verified by this test.
    if (code.rfind("\xE2\x9C\x93", 0) == 0)
        return PlotRule::Check;
    // at() throws for a code that is not in the map. A mistyped rule in the table thus fails the
    // test instead of passing as some default.
    return kCodes.at(code);
}

// Puts a plot widget into its frame inside an MDI area and lets the tests ask the frame about
// commands. The undo depth scope, the scripted prompts and the client area are members, so they
// exist before the constructor body creates the view and the frame. The page starts without
// diagrams, which the rule test uses as its first state.
class PlotMenuHost : public testing::Test {
protected:
    PlotMenuHost()
    {
        // The view comes first and without a parent, since the frame's constructor takes it as an
        // argument.
        view = new PlotWidget(nullptr, "Seite");
        frame = new PlotFrame(&client, 15302, view);
    }
    // Asks the frame's enabler directly, without opening a menu or needing an action for the id.
    // Each call builds a new CommandEnabler, so the answer belongs to the page as it is at that
    // moment and nothing carries over from an earlier question.
    bool Enabled(int id)
    {
        CommandEnabler ce(id);
        frame->EnableCommand(ce);
        return ce.enabled;
    }

    undo_fixture::DepthScope unsetDepth{-1};
    ScriptedPrompts prompts;
    // Takes the prompts object declared above it, so the two must stay in this order. As members
    // are destroyed in reverse, the client area goes first, then the scope, then the prompts.
    PromptsScope scope{prompts};
    QMdiArea client;
    PlotWidget* view;
    PlotFrame* frame;
};

}  // namespace

// Collects the whole menu bar into a map by id, then holds each expected row against the item at
// its path and against the key, rule and command lookups. After the rows it checks the items and
// keys that are not in the table, and last the descriptor for merging the menu into the main
// window.
TEST_F(PlotMenuHost, EveryRowHasItsTextKeysHintRuleAndHandler)
{
    // One id can have several items, hence a list of path and action for each. The path tells them
    // apart.
    std::map<int, std::vector<std::pair<std::string, QAction*>>> items;
    // Every entry of the bar must have a popup, because Collect goes straight into top->menu().
    // The text of the bar entry becomes the first step of the path.
    for (QAction* top : frame->Menu()->actions())
        Collect(top->menu(), Utf8(top->text()) + " > ", items);
    // 108 items and the target diagram, which has no item.
    EXPECT_EQ(std::size(kExpected), 108u);
    // Compares the program's own row list with the table by number only. The loop below looks up
    // each expected row, so a row added to the program alone shows up here and not there.
    EXPECT_EQ(PlotMenuRows().size(), std::size(kExpected));
    for (const ExpectedRow& e : kExpected) {
        // Adds the path of the row to any failure inside the loop, which would otherwise not tell
        // which of the many rows it was.
        SCOPED_TRACE(e.path);
        // The index operator creates an empty list for an id the menu does not have. A missing
        // command is then reported by the next check instead of by an exception.
        const auto& found = items[e.id];
        // Stops the test at the first missing item, since the message of the path check below
        // reads found.front().
        ASSERT_FALSE(found.empty());
        // 6826 and 6921 appear twice: the row is the item at its path.
        auto item = std::find_if(found.begin(), found.end(), [&](const auto& f) { return f.first == e.path; });
        // On a mismatch the message shows the path the menu really has for this id, next to the
        // expected one from the trace.
        ASSERT_NE(item, found.end()) << found.front().first;
        EXPECT_EQ(Utf8(item->second->statusTip()), e.hint);
        std::string keys = e.keys;
        // Splits the key list at ", ". For 6903, "Ctrl+L, Ctrl+N", the first round takes "Ctrl+L"
        // and moves start from 0 to 8, the second finds no further separator, takes "Ctrl+N" and
        // sets start to the length 14, which ends the loop. An empty list is never entered.
        for (size_t start = 0; !keys.empty() && start < keys.size();) {
            const size_t end = keys.find(", ", start);
            const std::string one = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Looks up the command from the key, as a key press would need it, and not the key
            // from the command. Element 0 is the first chord of the sequence, and toCombined()
            // joins its key and modifiers into one integer.
            EXPECT_EQ(PlotKeyCommand(QKeySequence(QString::fromStdString(one))[0].toCombined()), e.id) << one;
            start = end == std::string::npos ? keys.size() : end + 2;
        }
        // Compares only which rule the command is assigned. Whether a rule gives the right answer
        // on a page is the matter of the next test.
        EXPECT_EQ(PlotCommandRule(e.id), RuleOf(e.rule));
        EXPECT_TRUE(PlotWindowCommands::Knows(e.id));
        // Compared with the column of the table rather than with true, so a command without a
        // handler can be listed with runs = false.
        EXPECT_EQ(PlotWindowCommands::Handles(e.id), e.runs);
    }
    // The repeated items of "&Bearbeiten" and the application's items.
    ASSERT_EQ(items[6826].size(), 2u);
    // Both counts stop the test on failure, because the following lines index into these lists.
    // 6826 has its table row first and the edit popup's item second. For 6921 it is the other way
    // round, as "&Bearbeiten" stands before "&Ploteinstellungen" in the bar.
    ASSERT_EQ(items[6921].size(), 2u);
    EXPECT_EQ(items[6826][1].first, "&Bearbeiten > &Grafik kopieren");
    EXPECT_EQ(items[6921][0].first, "&Bearbeiten > Bes&chreibung...");
    // These ids have no table row, so only the path of their first item is checked. at(0) throws
    // if the item is missing, which fails the test without reading past the list.
    EXPECT_EQ(items[11714].at(0).first, "&Datei > D&rucker einrichten...");
    EXPECT_EQ(items[24310].at(0).first, "&Datei > Beenden\tAlt+F4");
    EXPECT_EQ(items[11701].at(0).first, "&Hilfe > I&nhalt\tF1");
    EXPECT_EQ(items[11705].at(0).first, "&Hilfe > &Info über...");
    // The keys of the application's commands.
    EXPECT_EQ(PlotKeyCommand(QKeySequence("Ctrl+Shift+F4")[0].toCombined()), 11715);
    // Three keys lead to the same help command. The table could not hold them, as 11701 is not one
    // of its rows.
    for (const char* help : {"F1", "Ctrl+F1", "Ctrl+Esc"})
        EXPECT_EQ(PlotKeyCommand(QKeySequence(help)[0].toCombined()), 11701) << help;
    // The main window merges file 1, edit 5, "A&nsicht"; no object popup.
    const MenuDescr* descr = frame->MenuDescriptor();
    // Must hold before popups[6] is read. Seven is also the sum of the groups below, 1 + 5 + 1:
    // the file popup, five from "&Bearbeiten" to "&Kurven", and "A&nsicht".
    ASSERT_EQ(descr->popups.size(), 7u);
    EXPECT_EQ(Utf8(descr->popups[6]->title()), "A&nsicht");
    EXPECT_EQ(descr->groups, (std::array<int, MG_COUNT>{1, 5, 1, -1, 0, 0}));
}

// Asks the same commands on an empty page, with one diagram and with two, and compares the answers
// at the end. The first diagram loses a curve on purpose, so that rules about diagrams and rules
// about curves give different answers on the second page.
TEST_F(PlotMenuHost, RulesFollowTheDiagramsOfThePage)
{
    // A command with the expected answer for each of the three pages.
    struct Case {
        int id;
        bool empty, one, two;
    };
    // The answers follow the rule codes of the table. 6811 is always on, 6819 with rule A needs
    // one diagram, and 6891 with rule B needs two. 6942 has rule C1 and stays off with the single
    // diagram, which has been left without a curve to work on. 11712 has no table row and is
    // expected to behave like A.
    const Case cases[] = {
        {6811, true, true, true},   {6812, true, true, true},    {6813, true, true, true},
        {6893, true, true, true},   {6814, true, true, true},    {6819, false, true, true},
        {6897, false, true, true},  {6904, false, true, true},   {6942, false, false, true},
        {6945, false, true, true},  {6949, false, true, true},   {6960, false, true, true},
        {6891, false, false, true}, {6898, false, false, true},  {11712, false, true, true},
        {6900, false, true, true},
    };
    // Filled in the order of cases, so index i means the same command in all three lists and in
    // the table.
    std::vector<bool> empty, one, two;
    for (const Case& c : cases)
        empty.push_back(Enabled(c.id));
    // The fixture returns a smart pointer. release() gives up its ownership, so from here on the
    // diagram is reachable only through the page.
    view->AddDiagram(plot_fixture::Grid3D().release(), true, nullptr, -1);
    // This sets C1 apart from A: 6942 must stay off while 6945 and 6949 are already on.
    view->diagrams.GetDiagram(0)->DeleteCurve(0);
    for (const Case& c : cases)
        one.push_back(Enabled(c.id));
    view->AddDiagram(plot_fixture::TwoD().release(), true, nullptr, -1);
    // Makes the second, two-dimensional diagram the current one before the last round. With the
    // first one, which has lost its curve, 6942 could not be expected to be on.
    view->SelectDiagram(1, true);
    for (const Case& c : cases)
        two.push_back(Enabled(c.id));
    // The comparison waits until all three states are recorded. The checks do not stop at a
    // failure, so one run reports every command and page that deviates.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(empty[i], cases[i].empty);
        EXPECT_EQ(one[i], cases[i].one);
        EXPECT_EQ(two[i], cases[i].two);
    }
}

}  // namespace ORV_UNITY_ID
