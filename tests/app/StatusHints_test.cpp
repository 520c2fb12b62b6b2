// The status hints as a user reads them: each item highlighted in the menus
// of the real window (walked with the keyboard from the menu bar) shows the
// hint of its command in the status bar; the tool buttons, with the hints
// switched into the status bar, show the hint of their command (nothing
// where the command has none), never the text of its menu item, and a user
// button shows its number.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ImageWindowStates.h"
#include "RoadFixtures.h"
#include "app/Quelmo.h"
#include "app/Toolbars.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "diagram/DiagObjRef.h"
#include "fit/win/FitDialog.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitWindow.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "plotwin/PlotFrame.h"
#include "script/win/CmdFrame.h"
#include "shell/DMDIChild.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// The items from the bar down to the one with the id; empty when the menus
// hold none.
bool PathTo(const QList<QAction*>& actions, int id, std::vector<QAction*>& path)
{
    // Depth-first search that uses path as a stack. On success the path is left holding the way
    // from the bar to the item; on failure it is back to what it was at the call, so a caller's
    // earlier steps stay intact.
    for (QAction* a : actions) {
        // A hidden or greyed popup closes the whole branch below it, because a keyboard walk could
        // not enter it. An item found only there counts as missing, and the parameterised test
        // then turns to HintOfGreyedItem.
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled())
            continue;
        // Pushed before the item is examined, so that a popup stands in the path ahead of the
        // items inside it.
        path.push_back(a);
        if (QMenu* popup = a->menu()) {
            // Qt sends this signal when a popup opens. The search opens nothing, so it is sent by
            // hand to give slots that fill or grey the popup the chance to run before its actions
            // are read.
            emit popup->aboutToShow();
            if (PathTo(popup->actions(), id, path))
                return true;
        } else if (ActionCommandId(a) == id) {
            // Reached for items without a popup only, so a popup's own action never matches,
            // whatever its id. The matching action stays as the last element of path.
            return true;
        }
        // Undoes the push of a branch without the item. Without it the keyboard walk in HintOfItem
        // would step through popups that do not lead there.
        path.pop_back();
    }
    return false;
}

// The status text while the item with the id is highlighted, the way there
// walked with the keyboard from the menu bar.
std::string HintOfItem(QMainWindow& main, int id, QMenuBar* menus = nullptr)
{
    std::vector<QAction*> path;
    // The walk can start from another bar, such as the fit dialog's own, while the text is read
    // from the status bar of main in either case.
    QMenuBar* bar = menus ? menus : main.menuBar();
    if (!PathTo(bar->actions(), id, path))
        return "(no item)";
    // Emptied first, so that an empty result means that the item shows nothing and a text left
    // over from an earlier action cannot pass for its hint.
    main.statusBar()->clearMessage();
    QMenu* open = nullptr;
    // Stays the result when a popup on the way does not appear. The brackets keep it apart from a
    // real hint, and the failed comparison then tells what went wrong.
    std::string hint = "(not reached)";
    // One round for each level. With a path of menu, submenu and item, round 0 opens the menu from
    // the bar, round 1 highlights the submenu and opens it with the right arrow key, and round 2
    // highlights the item and reads the text.
    for (size_t i = 0; i < path.size(); ++i) {
        QAction* a = path[i];
        if (!open) {
            // On a menu bar, making an action active also opens its popup, so this first level
            // needs no key press. Inside a popup the same call just highlights, hence the key in
            // the other branch.
            bar->setActiveAction(a);
        } else {
            open->setActiveAction(a);
            if (a->menu())
                QTest::keyClick(open, Qt::Key_Right);
        }
        QApplication::processEvents();
        if (i + 1 == path.size()) {
            // Read while the item is still highlighted. Closing the menus below ends the highlight
            // and can take the message with it.
            hint = FromQ(main.statusBar()->currentMessage());
            break;
        }
        // The next round works on this popup, so it has to be on the screen first. After 30
        // seconds without it the walk ends with the "(not reached)" text, and the menus are still
        // closed below.
        open = a->menu();
        if (!open || !QTest::qWaitForWindowExposed(open, 30000))
            break;
    }
    // Reached after success and after a broken walk alike. The popups are hidden and the bar's
    // active action is cleared, so that a further call in the same test starts from closed menus,
    // as the fit dialog test needs for its list of ids.
    for (QMenu* m : bar->findChildren<QMenu*>())
        m->hide();
    bar->setActiveAction(nullptr);
    QApplication::processEvents();
    return hint;
}

// The hint an item greyed in this state carries (a greyed item takes no
// highlight): its status tip; "(no item)" when the menus hold none.
std::string HintOfGreyedItem(QMainWindow& main, int id)
{
    // A work list for a breadth-first search: it starts with the popups of the bar, and each popup
    // found inside one is added at the end. No menu is opened on the screen.
    std::vector<QMenu*> menus;
    for (QAction* a : main.menuBar()->actions())
        if (a->menu())
            menus.push_back(a->menu());
    // Runs by index because the vector grows inside the loop. An iterator or a range loop would be
    // invalidated when push_back moves the elements.
    for (size_t i = 0; i < menus.size(); ++i) {
        emit menus[i]->aboutToShow();
        // Unlike PathTo this looks into greyed popups and accepts greyed or hidden items. It is
        // therefore the second choice after the keyboard walk, not a replacement for it.
        for (QAction* a : menus[i]->actions()) {
            if (a->menu())
                menus.push_back(a->menu());
            else if (ActionCommandId(a) == id && !a->isSeparator())
                return FromQ(a->statusTip());
        }
    }
    return "(no item)";
}

// The status text while the mouse is over the tool button of the command.
std::string HintOfButton(QMainWindow& main, QToolBar* bar, int id)
{
    // The pointer itself is not moved. The button gets an enter event built by hand, which makes
    // the result independent of where the real mouse stands and of windows that cover the button.
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && ActionCommandId(a) == id) {
            // A toolbar makes a tool button for a plain action, but an action can also bring
            // another widget or have none. Both end in "(no button)", which differs from the empty
            // text of a button without a hint.
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
            if (!button)
                return "(no button)";
            // Cleared before the enter event, so the text read afterwards can come from this
            // button alone.
            main.statusBar()->clearMessage();
            const QPointF inside(button->width() / 2.0, button->height() / 2.0);
            // The event carries the same point three times: in the button, in the main window and
            // on the screen. The centre is taken, for example (12, 11) for a button of 24 x 22
            // pixels.
            QEnterEvent enter(inside, button->mapTo(&main, inside), button->mapToGlobal(inside));
            QApplication::sendEvent(button, &enter);
            QApplication::processEvents();
            // Kept as a copy before the leave event, which may remove the message again. The leave
            // event itself returns the button to its state without the mouse, ready for the next
            // button.
            const std::string hint = FromQ(main.statusBar()->currentMessage());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
            return hint;
        }
    return "(no button)";
}

// Selects the window that HintWindows::Open prepares. Main stands for the program as it starts,
// with nothing further opened. A new value needs a branch in Open, or its rows run against the
// bare main window.
enum class Where { Main, Image, Plot, Fit, DataView, Input };

struct HintCase {
    // Becomes the last part of the test's name, so it must be unique within the table and may hold
    // only letters, digits and underscores, as GoogleTest demands of parameter names.
    const char* name;
    Where where;
    // The command searched for in the menus. The same id may appear in several rows with different
    // windows, because each window brings its own menus.
    int id;
    // The exact text expected, compared character for character, including umlauts and double
    // blanks.
    const char* hint;
};

// GoogleTest uses this operator to print a parameter. Without it a failure would show the raw
// bytes of the struct. It has to stand in the namespace of HintCase to be found.
std::ostream& operator<<(std::ostream& os, const HintCase& c) { return os << c.name; }

// Every id with a hint in the tables of the data-set commands and of the
// data view, in each window whose menus hold it.
const HintCase kItemHints[] = {
    {"MainActiveSet", Where::Main, 7185, "Aktuellen Datensatz auswählen"},
    {"MainNewSets", Where::Main, 7189, "Neue Datensätze erzeugen"},
    {"MainNewPlot", Where::Main, 7496, "Neues Plotfenster öffnen"},
    {"MainNewDataView", Where::Main, 7492, "Neues Datenansichtsfenster öffnen"},
    {"DataViewSelect", Where::DataView, 7203, "Weitere Datensätze anzeigen, Einstellungen wählen"},
    {"DataViewToPlot", Where::DataView, 7204, "Wandelt ein Datenansichtsfenster in ein Plotfenster um"},
    {"DataView2D", Where::DataView, 7206, "Die Datensätze in einem 2D-Diagramm darstellen"},
    {"DataView3D", Where::DataView, 7207, "Die Datensätze in einem 3D-Diagramm darstellen"},
    {"DataViewContour", Where::DataView, 7208, "Die Datensätze in einem Konturplot darstellen"},
    {"DataViewAutoType", Where::DataView, 7209, "Dimensionalität des Diagramms automatisch wählen"},
    {"DataViewLogX", Where::DataView, 7211, "Logarithmische Daten- und Achsenskalierung in X-Richtung"},
    {"DataViewLogY", Where::DataView, 7212, "Logarithmische Daten- und Achsenskalierung in Y-Richtung"},
    // log (Z) is offered in a view with a Z axis only.
    {"DataViewFitLimits", Where::DataView, 7215, "Diagrammgrenzen an die Daten anpassen"},
    {"DataViewExactLimits", Where::DataView, 7216, "Diagrammgrenzen exakt an die Daten anpassen anstatt zu runden"},
    {"DataViewFixLimits", Where::DataView, 7217,
     "Diagrammgrenzen (und Typ) nicht mehr automatisch an neue Daten anpassen"},
    {"DataViewAutoLayout", Where::DataView, 7237, "Diagrammgröße und Schrift automatisch an das Fenster anpassen"},
    {"DataViewTitle", Where::DataView, 7218, "Fenstertitel angeben oder automatisch erzeugen"},
    {"DataViewLayout", Where::DataView, 7229, "Lage und Größe des Diagramms ändern"},
    {"DataViewAxes", Where::DataView, 7230, "Achsenteilungen ändern"},
    {"DataViewCurves", Where::DataView, 7231, "Symbole und Linienart wählen"},
    {"DataViewLegend", Where::DataView, 7232, "Legende formatieren"},
    {"DataViewPolynom", Where::DataView, 7233, "Polynomfit durchführen und anzeigen"},
    {"DataViewPalette", Where::DataView, 7235, "Palette für Datenansichten auf die Vorgabe zurücksetzen"},
    {"DataViewNewView", Where::DataView, 7492, "Neues Datenansichtsfenster öffnen"},
    {"DataViewActiveSet", Where::DataView, 7185, "Aktuellen Datensatz auswählen"},
    {"DataViewNewSets", Where::DataView, 7189, "Neue Datensätze erzeugen"},
    {"DataViewNewPlot", Where::DataView, 7496, "Neues Plotfenster öffnen"},
    // The plot window's menus.
    {"Plot6811", Where::Plot, 6811, "Plot löschen und Grundeinstellungen wiederherstellen"},
    {"Plot6812", Where::Plot, 6812, "Als Plot gespeicherte Diagramme und Einstellungen laden"},
    {"Plot6813", Where::Plot, 6813, "Alle Diagramme und die Einstellung als Plot speichern"},
    {"Plot6814", Where::Plot, 6814, "Teile eines Plots aus einer Datei laden"},
    {"Plot6819", Where::Plot, 6819, "Diagramme oder Diagrammvorlagen in einer Datei speichern"},
    {"Plot6823", Where::Plot, 6823, "Einen Plot als Objekt zum Einfügen in ein Dokument exportieren"},
    {"Plot6824", Where::Plot, 6824, "Plot als Grafik im Enhanced Metafile Format in eine Datei (*.wmf) exportieren (10 Pixel/mm)"},
    {"Plot6825", Where::Plot, 6825, "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in eine Datei (*.wmf) exportieren"},
    {"Plot6826", Where::Plot, 6826, "Plot als Grafik im Enhanced Metafile Format in die Zwischenablage exportieren (10 Pixel/mm)"},
    {"Plot6827", Where::Plot, 6827, "Plot als Grafik mit erhöhter Auflösung (100 Pixel/mm) in die Zwischenablage exportieren"},
    {"Plot6845", Where::Plot, 6845, "Informationen zu Dateien anzeigen"},
    {"Plot6846", Where::Plot, 6846, "Diagramme drucken"},
    {"Plot6672", Where::Plot, 6672, "Markiertes Objekt in die Zwischenablage kopieren"},
    {"Plot6832", Where::Plot, 6832, "Gesamten Plot in die Zwischenablage kopieren"},
    {"Plot6673", Where::Plot, 6673, "Markiertes Objekt in die Zwischenablage verschieben"},
    {"Plot6675", Where::Plot, 6675, "Objekt aus der Zwischenablage einfügen"},
    {"Plot6671", Where::Plot, 6671, "Markiertes Objekt bearbeiten"},
    {"Plot6674", Where::Plot, 6674, "Markiertes Objekt löschen"},
    {"Plot6836", Where::Plot, 6836, "Ein bestimmtes Diagramm markieren"},
    {"Plot6837", Where::Plot, 6837, "Eine bestimmte Kurve markieren"},
    {"Plot6838", Where::Plot, 6838, "Eine bestimmte Achse markieren"},
    {"Plot6678", Where::Plot, 6678, "Fangbereich für das Positionieren mit der Maus einstellen"},
    {"Plot6679", Where::Plot, 6679, "Abstandstoleranz für das Markieren mit der Maus einstellen"},
    {"Plot6912", Where::Plot, 6912, "Schriftart und Größe auswählen"},
    {"Plot6913", Where::Plot, 6913, "Seitenverhältnis auf Hochformat umstellen"},
    {"Plot6914", Where::Plot, 6914, "Seitenverhältnis auf Querformat umstellen"},
    {"Plot6915", Where::Plot, 6915, "Seitenformat, Hintergrund, Palette der Plotfarben bearbeiten"},
    {"Plot6917", Where::Plot, 6917, "Dateiname links unten auf dem Plot mit ausdrucken"},
    {"Plot6918", Where::Plot, 6918, "Dateiname rechts unten auf dem Plot mit ausdrucken"},
    {"Plot6919", Where::Plot, 6919, "Dateiname links oben auf dem Plot mit ausdrucken"},
    {"Plot6920", Where::Plot, 6920, "Dateiname rechts oben auf dem Plot mit ausdrucken"},
    {"Plot6921", Where::Plot, 6921, "Kommentar zum Plot einsehen/bearbeiten"},
    {"Plot6922", Where::Plot, 6922, "Einträge in der Palette der Linienfarben durch Vorgabewerte ersetzen"},
    {"Plot6923", Where::Plot, 6923, "Vorgaben für die Erzeugung von Diagrammen speichern"},
    {"Plot6891", Where::Plot, 6891, "Diagramm zur Bearbeitung auswählen"},
    {"Plot6893", Where::Plot, 6893, "Ein neues Diagramm entsprechend den gespeicherten Vorgaben erzeugen"},
    {"Plot6897", Where::Plot, 6897, "Diagramm aus dem Plot entfernen"},
    {"Plot6898", Where::Plot, 6898, "Die Reihenfolge, in der die Diagramme gezeichnet werden, ändern"},
    {"Plot6900", Where::Plot, 6900, "Größe, Position und Form von Diagrammen ändern"},
    {"Plot6901", Where::Plot, 6901, "Diagramme automatisch anordnen lassen"},
    {"Plot6902", Where::Plot, 6902, "Beschriftung des Diagramms, Einstellungen"},
    {"Plot6903", Where::Plot, 6903, "Legende des aktuellen Diagramms bearbeiten"},
    {"Plot6904", Where::Plot, 6904, "Kommentar zum aktuellen Diagramm einsehen/bearbeiten"},
    {"Plot6941", Where::Plot, 6941, "Skalierung, Beschriftung und Layout der Achsen ändern"},
    {"Plot6942", Where::Plot, 6942, "Alle Achsen des aktuellen Diagramms automatisch skalieren und teilen"},
    {"Plot6945", Where::Plot, 6945, "X- und Y-Achsen vertauschen"},
    {"Plot6946", Where::Plot, 6946, "Achsen erzeugen und löschen"},
    {"Plot6949", Where::Plot, 6949, "Teilungsstriche aller Achsen nach innen legen"},
    {"Plot6950", Where::Plot, 6950, "Teilungsstriche aller Achsen nach zentrieren"},
    {"Plot6951", Where::Plot, 6951, "Teilungsstriche aller Achsen nach außen legen"},
    {"Plot6952", Where::Plot, 6952, "Teilungsstriche an allen Achsen zeichnen"},
    {"Plot6954", Where::Plot, 6954, "Rasterlinien in der ersten Achsengruppe abschalten"},
    {"Plot6955", Where::Plot, 6955, "Rasterlinien in der ersten Achsengruppe einschalten"},
    {"Plot6956", Where::Plot, 6956, "Rasterlinien aller Achsen gepunktet zeichnen"},
    {"Plot6957", Where::Plot, 6957, "Rasterlinien aller Achsen gestrichelt zeichnen"},
    {"Plot6711", Where::Plot, 6711, "Symbole und Linienart wählen"},
    {"Plot6713", Where::Plot, 6713, "Fenster zur Bearbeitung der Datenwerte einer Kurve öffnen"},
    {"Plot6715", Where::Plot, 6715, "Einen Datensatz der Applikation in eine Kurve kopieren"},
    {"Plot6716", Where::Plot, 6716, "Einen Datensatz der Applikation durch eine Kurve referenzieren"},
    {"Plot6717", Where::Plot, 6717, "Einen referenzierten Datensatz in eine Kopie umwandeln"},
    {"Plot6718", Where::Plot, 6718, "Daten einer Kurve in einen Datensatz der Applikation auslagern"},
    {"Plot6719", Where::Plot, 6719, "Daten einer Kurve in einen Datensatz der Applikation kopieren"},
    {"Plot6720", Where::Plot, 6720, "Die Daten einer Kurve (ohne Fehler- oder Vektordaten) in eine andere kopieren"},
    {"Plot6721", Where::Plot, 6721, "Die Daten einer Kurve (einschließlich Fehler- oder Vektordaten) in eine andere kopieren"},
    {"Plot6722", Where::Plot, 6722, "Daten einer Kurve durch einen gespeicheren Datensatz ersetzen"},
    {"Plot6742", Where::Plot, 6742, "Freie Texte zu den Kurven eingeben"},
    {"Plot6743", Where::Plot, 6743, "Polynomfit durchführen"},
    {"Plot6744", Where::Plot, 6744, "Fehlerbalken- und Vektordarstellung definieren"},
    {"Plot6746", Where::Plot, 6746, "Kurven löschen"},
    {"Plot6747", Where::Plot, 6747, "Eine neue Kurve erzeugen"},
    {"Plot6748", Where::Plot, 6748, "Kurven einer Achsengruppe zuordnen"},
    {"Plot6749", Where::Plot, 6749, "Die Reihenfolge, in der die Kurven gezeichnet werden, ändern"},
    {"Plot6770", Where::Plot, 6770, "Eine Kurve als Vorlage für neue Kurven auswählen"},
    {"Plot6771", Where::Plot, 6771, "Die Vorlage für neue Kurven aus einer Datei laden"},
    {"Plot6772", Where::Plot, 6772, "Die Kurvenvorlage auf ausgewählte Kurven anwenden"},
    {"Plot6773", Where::Plot, 6773, "Die Kurvenvorlage aus dem Diagramm entfernen"},
    {"Plot6775", Where::Plot, 6775, "Nach einer Anwendung die nächste Farbe der Kurvenvorlagen wählen"},
    {"Plot6776", Where::Plot, 6776, "Nach einer Anwendung das nächste Symbol der Kurvenvorlagen wählen"},
    {"Plot6777", Where::Plot, 6777, "Nach einer Anwendung das Linienmuster verändern"},
    {"Plot6778", Where::Plot, 6778, "Nach einer Anwendung die Dichte des Linienmusters verändern"},
    {"Plot6779", Where::Plot, 6779, "Nach einer Anwendung die Linienbreite verändern"},
    {"Plot6780", Where::Plot, 6780, "Regeln so ausführen, wie sie nach einer Anwendung der Vorlage ausgeführt werden"},
    {"Plot6785", Where::Plot, 6785, "Alle Kurvenlinien anschalten"},
    {"Plot6786", Where::Plot, 6786, "Alle Kurvenlinien abschalten"},
    {"Plot6788", Where::Plot, 6788, "Symbole für alle Kurven aktivieren"},
    {"Plot6789", Where::Plot, 6789, "Symbole für alle Kurven abschalten"},
    {"Plot6790", Where::Plot, 6790, "Symbole vergrößern oder verkleinern"},
    {"Plot6791", Where::Plot, 6791, "Geschlossene Symbole füllen"},
    {"Plot6792", Where::Plot, 6792, "Geschlossene Symbole offen (ungefüllt) zeichnen"},
    {"Plot6793", Where::Plot, 6793, "Farbe der Randlinie von geschlossenen Symbolen (und Balken) wählen"},
    {"Plot6782", Where::Plot, 6782, "Indizes zu den Kurven anzeigen (nur auf dem Bildschirm)"},
    {"Plot6881", Where::Plot, 6881, "Entwurfsmodus: nur aktuelles Diagramm zeichnen"},
    {"Plot6882", Where::Plot, 6882, "Entwurfsmodus: kein Diagramm zeichnen"},
    {"Plot6884", Where::Plot, 6884, "Fenstergröße an das Papierformat anpassen"},
    {"Plot6885", Where::Plot, 6885, "Plotdarstellung an das Papierformat anpassen"},
    {"Plot6886", Where::Plot, 6886, "Plotdarstellung an das Papierformat anpassen und darauf begrenzen"},
    {"Plot6887", Where::Plot, 6887, "Plot auf gesamtes Fenster abbilden"},
    {"Plot6888", Where::Plot, 6888, "Aktuelles Diagramm auf Fenstergröße zoomen"},
    {"Plot6889", Where::Plot, 6889, "Bedruckbaren Bereich des Papiers im aktuellen Drucker markieren"},
    // The data-set shape and analysis commands of the main window.
    {"Main7152", Where::Main, 7152, "3D-Grid Z(x,y) Reihe für Reihe in eine Koordinatenliste (X, Y, Z) umformen"},
    {"Main7153", Where::Main, 7153, "3D-Grid Z(x,y) Spalte für Spalte in eine Koordinatenliste (X, Y, Z) umformen"},
    {"Main7154", Where::Main, 7154, "Koordinatenliste (X, Y, Z) in einem 3D-Grid Z(x,y) anordnen, Lücken zulassen"},
    {"Main7156", Where::Main, 7156, "Koordinatenliste (X, Y, Z) umrechnen auf ein lückenloses 3D-Grid Z(x,y)"},
    {"Main7157", Where::Main, 7157, "Ebene Dreiecksvermaschung einer 2D- oder 3D-Koordinatenliste oder einer 3D-Fläche durchführen"},
    {"Main7414", Where::Main, 7414, "Datensätze 2 und 3 bei den Stützstellen von D2 addieren, Ergebnis nach D1"},
    {"Main7415", Where::Main, 7415, "D2 von D3 bei den Stützstellen von D2 subtrahieren, Ergebnis nach D1"},
    {"Main7416", Where::Main, 7416, "D1 = D2 * D3 bei den Stützstellen von D2"},
    {"Main7417", Where::Main, 7417, "D1 = D2 / D3 bei den Stützstellen von D2"},
    {"Main7419", Where::Main, 7419, "Datensätze 2 und 3 bei den Stützstellen von D2 addieren, Ergebnis nach D1"},
    {"Main7420", Where::Main, 7420, "D2 von D3 bei den Stützstellen von D2 subtrahieren, Ergebnis nach D1"},
    {"Main7421", Where::Main, 7421, "D1 = D2 * D3 bei den Stützstellen von D2"},
    {"Main7422", Where::Main, 7422, "D1 = D2 / D3 bei den Stützstellen von D2"},
    {"Main7423", Where::Main, 7423, "Faltungsintegral von D2 und  D3 berechnen, Ergebnis nach D1"},
    {"Main7424", Where::Main, 7424, "D2 mit Antwortfunktion D3 entfalten, Ergebnis nach D1"},
    {"Main7425", Where::Main, 7425, "Reelle Fouriertransformation von D2, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
    {"Main7426", Where::Main, 7426, "Inverse reelle Fouriertransformation von Y2+iY3 nach D2"},
    {"Main7427", Where::Main, 7427, "Fouriertransformation von Y2 + iY3, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
    {"Main7428", Where::Main, 7428, "Fourier-Rücktransformation von Y2 + iY3, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
    // The input window's menu.
    {"Input7246", Where::Input, 7246, "Zeile einfügen durch duplizieren der aktuellen Zeile"},
    {"Input7247", Where::Input, 7247, "Spalte einfügen durch duplizieren der aktuellen Spalte"},
    {"Input7248", Where::Input, 7248, "Aktuelle Zeile löschen"},
    {"Input7249", Where::Input, 7249, "Aktuelle Spalte löschen"},
    {"Input7250", Where::Input, 7250, "2D-Datensätze zeilenförmig (quer) anzeigen"},
    {"Input7251", Where::Input, 7251, "Schriftart und -größe ändern"},
    {"Input7252", Where::Input, 7252, "Zahl der angezeigten signifikanten Stellen ändern"},
    {"Input7253", Where::Input, 7253, "Oberen Grenzwert für die farbliche Hervorhebung ändern"},
    {"Input7254", Where::Input, 7254, "Unteren Grenzwert für die farbliche Hervorhebung ändern"},
    {"Input7255", Where::Input, 7255, "Einen anderen Datensatz zur Bearbeitung auswählen"},
    // The client's items in the menus of the other windows that hold them.
    {"ImageNewPlot", Where::Image, 7496, "Neues Plotfenster öffnen"},
    {"ImageNewDataView", Where::Image, 7492, "Neues Datenansichtsfenster öffnen"},
    {"PlotNewPlot", Where::Plot, 7496, "Neues Plotfenster öffnen"},
    {"PlotNewDataView", Where::Plot, 7492, "Neues Datenansichtsfenster öffnen"},
    {"FitNewPlot", Where::Fit, 7496, "Neues Plotfenster öffnen"},
    {"FitNewDataView", Where::Fit, 7492, "Neues Datenansichtsfenster öffnen"},
    {"InputActiveSet", Where::Input, 7185, "Aktuellen Datensatz auswählen"},
    {"InputNewSets", Where::Input, 7189, "Neue Datensätze erzeugen"},
    {"InputDeleteSets", Where::Input, 7190, "Einen Block von Datensätzen löschen"},
    {"InputMoveSets", Where::Input, 7191, "Einen Block von Datensätzen an eine andere Position verschieben"},
    {"InputNewPlot", Where::Input, 7496, "Neues Plotfenster öffnen"},
    {"InputNewDataView", Where::Input, 7492, "Neues Datenansichtsfenster öffnen"},
    {"MainPrinterSetup", Where::Main, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"MainDeleteSets", Where::Main, 7190, "Einen Block von Datensätzen löschen"},
    {"MainMoveSets", Where::Main, 7191, "Einen Block von Datensätzen an eine andere Position verschieben"},
    {"MainSection", Where::Main, 7186, "Ausschnitt für den aktuellen Datensatz wählen"},
    {"MainSetManager", Where::Main, 7192, "Datensatz-Verwaltung starten oder schließen"},
    {"ImageStack", Where::Image, 18252, "Bilder aufaddieren (stacken) wie zuletzt ausgerichtet"},
    {"ImageConvert", Where::Image, 18253, "Bilder vorverabeiten, konvertieren und speichern"},
    {"ImageFlatten", Where::Image, 17851, "Ungleichmäßige Ausleuchtung durch einen Polynom-Fit korrigieren"},
    {"ImageBackground", Where::Image, 17852, "Polynom an Bild anpassen und als Untergrund subtrahieren"},
    {"ImageReflex", Where::Image, 17853, "Reflex-Korrektur für das aktuelle Bild als Dark berechnen"},
    {"ImagePeakReflex", Where::Image, 17854,
     "Reflex für helle Sterne als Gauss-Peaks interpolieren und via Dark korrigieren"},
    {"ImageAntiBlooming", Where::Image, 17855,
     "Zu starke oder schwache Antiblooming-Korrektur (dunkle Streifen) nachbessern"},
    {"ImageAntiBloomingOne", Where::Image, 17856, "Einzelnen (Anti-)Blooming-Streifen korrigieren"},
    {"ImageBayerArtefacts", Where::Image, 17857, "Artefakte von Bildadditionen ohne Bayerinterpolation korrigieren"},
    {"ImageScatter", Where::Image, 17858, "Korrektur der Lichtstreuung für das aktuelle Bild als Dark berechnen"},
    {"ImageHalos", Where::Image, 17859,
     "Streukegel um helle Sterne für Gauss-Peaks interpolieren und via Dark korrigieren"},
    {"ImageBadPixelFile", Where::Image, 18334, "Badpixel-Datei für die Korrektur defekter Pixel auswählen"},
    {"PlotPrinterSetup", Where::Plot, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"FitPrinterSetup", Where::Fit, 11714, "Einen Drucker auswählen und einrichten (für die gesamte Applikation)"},
    {"FitPrint", Where::Fit, 9350, "Fitfenster direkt drucken"},
};

// The windows the cases need, as a user opens them.
class HintWindows : public testing::Test {
protected:
    // Checked after each test of the derived fixtures too, so that a dialog step that ran out of
    // time is reported even when the hints themselves agreed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    Quelmo& Client() { return program.Client(); }
    // HintOfItem reads the menu bar and the status bar of this window. The documents' windows live
    // inside its client area and show their menus in its bar while they are active.
    QMainWindow& Main() { return *program.app.Frame(); }

    // The window the case needs, opened from the window menu.
    void Open(Where where)
    {
        // An ASSERT in here leaves this function only, not the test that called it. The failure is
        // on record, but a caller that must not go on has to ask HasFatalFailure, as the RoadHints
        // test does.
        switch (where) {
        case Where::Main: return;
        case Where::Image:
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
            // The menus with every item.
            if (!RoadMenuItem(program.Menus(), {"&Capture  "})) {
                // Done only while the Capture menu is missing, so that menus that are already
                // complete are left as they are.
                ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Makro  ", "Men&üs auf Basisfunktionen reduzieren"}));
            }
            // An image with a list, so that the items are offered.
            if (auto* frame = dynamic_cast<BitmapFrame*>(Client().ActiveChild())) {
                BitmapView* view = frame->ImageView();
                // The list, the image and the format are all in place before Redraw, and the
                // events are processed after it. The menus are examined only then, when the view
                // has taken in the whole state.
                view->TakeImageList(MenuTestList(true, true));
                // A small field of 120 x 90 is enough, since the test reads menu hints and never
                // looks at the pixels.
                view->Document().SetLocalImage(MenuTestField(120, 90), false);
                view->Document().View().ownParams.format = kKindRGB16;
                view->Redraw(true);
                QApplication::processEvents();
            }
            return;
        case Where::Input: {
            // The input window of a set of five pairs.
            ASSERT_TRUE(Client().Sets().EnsureSet(0));
            // Fetched after EnsureSet has been asked for set 0. The pointer belongs to the store
            // and is not freed here.
            QuelmoData* set = Client().Sets().GetSet(0);
            // X and Y get the same length, five elements each, so that the set is a list of pairs.
            // The values play no part in the hints.
            set->X.Init1D(ArryElemType::Double, 5);
            set->Y.Init1D(ArryElemType::Double, 5);
            set->Set2D(true);
            DMDIChild* input = Client().OpenInputWindow(0);
            ASSERT_NE(input, nullptr);
            // The menu bar shows the menus of the active child. Without this step the search could
            // run through those of another window and report the items as missing.
            Client().ActivateChild(input);
            QApplication::processEvents();
            return;
        }
        case Where::DataView: {
            DataFrame* view = Client().NewDataView(0x4);
            ASSERT_NE(view, nullptr);
            Client().ActivateChild(view);
            QApplication::processEvents();
            return;
        }
        case Where::Plot: {
            // A plot with a diagram and a curve, as a program makes one:
            // the items of diagrams and curves are offered.
            CmdFrame* cmd = CmdFrame::OpenOrCreate(&Client(), Client().ScriptSets());
            ASSERT_NE(cmd, nullptr);
            // The script builds the plot from two vectors of four values each. It goes through the
            // command window because that is how a user's program makes a plot, and it leaves the
            // command window open beside the new one.
            cmd->Run("HANDLE P; P = PLOT(); P.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(1, 4, 9, 16))", false, true);
            QApplication::processEvents();
            // Looks through the whole object tree under the client, since a frame need not be its
            // direct child. In a fresh program the script's plot is the one expected here, and an
            // empty list means that the script made none.
            const QList<PlotFrame*> plots = Client().findChildren<PlotFrame*>();
            ASSERT_FALSE(plots.isEmpty());
            // Makes the plot window the active child in place of the command window that ran the
            // script, so that the bar holds the plot's menus.
            Client().ActivateChild(plots.back());
            QApplication::processEvents();
            return;
        }
        case Where::Fit: {
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "Kurven&fit"}));
            auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
            ASSERT_NE(fit, nullptr);
            // Printing is in the menu of a fit with a model: the polynomial.
            driver.Then([](QWidget* d) {
                // First dialog, the choice of the model. Rows count from 0, so row 1 is the second
                // entry, the polynomial named above.
                auto* list = FindCtrlAs<QListWidget>(d, 9671);
                ASSERT_NE(list, nullptr);
                list->setCurrentRow(1);
                ModalDriver::ClickCtrl(d, IDOK);
            });
            driver.Then([](QWidget* d) {
                // Second dialog, the model's parameters. Each input field that is not hidden gets
                // a 2, so the step needs no ids of single fields.
                for (QLineEdit* edit : d->findChildren<QLineEdit*>())
                    if (!edit->isHidden())
                        edit->setText("2");
                ModalDriver::ClickCtrl(d, IDOK);
            });
            // Both driver steps are queued before this click, because the dialogs run modally
            // inside it and nothing after it executes until they are closed. Queued later, the
            // steps would come too late to answer them.
            ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Datei  ", "Fit&modell wählen..."}));
            // Shows that the dialogs were really confirmed. Without a model the menu would lack
            // the printing item, and the case would fail far from its cause.
            ASSERT_NE(fit->Document().Model(), nullptr);
            QApplication::processEvents();
            return;
        }
        }
    }

    // The order of these members matters. They are built from top to bottom and destroyed from
    // bottom to top, so the program starts with the scripted prompts already installed and is gone
    // before the scope and the prompts it could still ask.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

// HintWindows already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in testing::Test a second time.
class StatusHints : public HintWindows, public testing::WithParamInterface<HintCase> {};

// The same windows, for tests of their own.
class FitDialogHints : public HintWindows {};

// ---- the items of the marked object and of the data-set files along every
// road that holds them: the menu bar, and the window's context menu (the
// menu key where the focus is; the client's, the right button on the empty
// client area).

enum class Road { Bar, Context };

// A step on the road that stands for the marked object's popup (its title is
// the object's name).
constexpr char kMarked[] = "(markiertes Objekt)";

// One row is one way to an item. The same command appears again for each window and each road,
// since each of these menus could carry its own hint or none.
struct RoadHintCase {
    const char* name;
    Where where;
    // Decides how steps is read. For Bar the first step names the menu in the bar; for Context the
    // walk starts in the context menu itself, so the first step is already a popup inside it.
    Road road;
    // Slots that are not filled are null and end the walk. {"&Anzeige", kMarked} goes through two
    // popups, {"&Datei"} through one, and {} looks for the item directly in the context menu.
    const char* steps[2];  // the popups from the bar (or from the context menu) to the item
    int id;
    const char* hint;
};

std::ostream& operator<<(std::ostream& os, const RoadHintCase& c) { return os << c.name; }

// The titles keep the & of the access letter but have no blanks at the end, because they are
// compared with ShownText. The titles handed to ClickRoadMenu elsewhere, such as "&Datei  ", keep
// theirs.
const RoadHintCase kRoadHints[] = {
    {"MainBarLoad", Where::Main, Road::Bar, {"&Datei"}, 7161, "Einen Datensatz aus einer Datei laden"},
    {"MainBarSave", Where::Main, Road::Bar, {"&Datei"}, 7163, "Datensatz in einer Datei speichern"},
    {"MainBarInput", Where::Main, Road::Bar, {"Daten&sätze"}, 7187, "Dateneingabefenster öffnen"},
    {"MainContextInput", Where::Main, Road::Context, {}, 7187, "Dateneingabefenster öffnen"},
    {"DataViewBarLoad", Where::DataView, Road::Bar, {"&Datei"}, 7161, "Einen Datensatz aus einer Datei laden"},
    {"DataViewBarSave", Where::DataView, Road::Bar, {"&Datei"}, 7163, "Datensatz in einer Datei speichern"},
    {"DataViewBarInput", Where::DataView, Road::Bar, {"Daten&sätze"}, 7187, "Dateneingabefenster öffnen"},
    {"DataViewBarEdit", Where::DataView, Road::Bar, {"&Anzeige", kMarked}, 6671, "Markiertes Objekt bearbeiten"},
    {"DataViewBarCopy", Where::DataView, Road::Bar, {"&Anzeige", kMarked}, 6672,
     "Markiertes Objekt in die Zwischenablage kopieren"},
    {"DataViewBarCut", Where::DataView, Road::Bar, {"&Anzeige", kMarked}, 6673,
     "Markiertes Objekt in die Zwischenablage verschieben"},
    {"DataViewBarDelete", Where::DataView, Road::Bar, {"&Anzeige", kMarked}, 6674, "Markiertes Objekt löschen"},
    {"DataViewContextLoad", Where::DataView, Road::Context, {}, 7161, "Einen Datensatz aus einer Datei laden"},
    {"DataViewContextSave", Where::DataView, Road::Context, {}, 7163, "Datensatz in einer Datei speichern"},
    {"DataViewContextInput", Where::DataView, Road::Context, {}, 7187, "Dateneingabefenster öffnen"},
    {"DataViewContextEdit", Where::DataView, Road::Context, {kMarked}, 6671, "Markiertes Objekt bearbeiten"},
    {"DataViewContextCopy", Where::DataView, Road::Context, {kMarked}, 6672,
     "Markiertes Objekt in die Zwischenablage kopieren"},
    {"DataViewContextCut", Where::DataView, Road::Context, {kMarked}, 6673,
     "Markiertes Objekt in die Zwischenablage verschieben"},
    {"DataViewContextDelete", Where::DataView, Road::Context, {kMarked}, 6674, "Markiertes Objekt löschen"},
    {"FitBarEdit", Where::Fit, Road::Bar, {"&Bearbeiten", kMarked}, 6671, "Markiertes Objekt bearbeiten"},
    {"FitBarCopy", Where::Fit, Road::Bar, {"&Bearbeiten", kMarked}, 6672,
     "Markiertes Objekt in die Zwischenablage kopieren"},
    {"FitBarCut", Where::Fit, Road::Bar, {"&Bearbeiten", kMarked}, 6673,
     "Markiertes Objekt in die Zwischenablage verschieben"},
    {"FitBarDelete", Where::Fit, Road::Bar, {"&Bearbeiten", kMarked}, 6674, "Markiertes Objekt löschen"},
    {"FitContextEdit", Where::Fit, Road::Context, {kMarked}, 6671, "Markiertes Objekt bearbeiten"},
    {"FitContextCopy", Where::Fit, Road::Context, {kMarked}, 6672,
     "Markiertes Objekt in die Zwischenablage kopieren"},
    {"FitContextCut", Where::Fit, Road::Context, {kMarked}, 6673,
     "Markiertes Objekt in die Zwischenablage verschieben"},
    {"FitContextDelete", Where::Fit, Road::Context, {kMarked}, 6674, "Markiertes Objekt löschen"},
};

// A popup's title or an item's text as the menu shows it, without its key
// and the blanks around it.
std::string ShownText(const QAction* a)
{
    // Takes what stands before the first tab and cuts the blanks at both ends: "&Datei  " gives
    // "&Datei", and "Laden\tF3" gives "Laden". The & stays, so the names in the steps must contain
    // it.
    return FromQ(a->text().section(QLatin1Char('\t'), 0, 0).trimmed());
}

// The popup of the step in the shown menu: by its title, or the marked
// object's (the popup that edits the marked object).
QAction* StepIn(QMenu* menu, const char* step)
{
    for (QAction* a : menu->actions()) {
        QMenu* popup = a->menu();
        // Items without a popup and hidden ones cannot be a step. A greyed popup is still
        // returned, so that HintAlong can say that it was greyed instead of missing.
        if (!popup || !a->isVisible())
            continue;
        // Compared as a std::string, so the characters decide and not the addresses of the two
        // literals.
        if (step == std::string(kMarked)) {
            // The title changes with the marked object and cannot be written into the table. The
            // popup is therefore known by its contents: it is the one that holds the command for
            // editing the marked object.
            for (QAction* item : popup->actions())
                if (ActionCommandId(item) == DiagPrnWidget::kEditMarkedCommand)
                    return a;
        } else if (ShownText(a) == step) {
            return a;
        }
    }
    return nullptr;
}

// Walks from the shown menu along the steps (each popup opened with the
// right arrow key as a user opens it) and highlights the item: the status
// text then, or what was missing on the way.
std::string HintAlong(QMainWindow& main, QMenu* menu, const char* const* steps, size_t n, int id)
{
    // Ends after n slots or at the first null, whichever comes first. For a row without further
    // popups the loop does not run at all, and the item is sought in the menu passed in.
    for (size_t i = 0; i < n && steps[i]; ++i) {
        QAction* a = StepIn(menu, steps[i]);
        // Each obstacle has its own bracketed text with the name of the step. It arrives in the
        // test as the hint, so the failed comparison says where the walk ended.
        if (!a)
            return std::string("(no popup ") + steps[i] + ")";
        if (!a->isEnabled())
            return std::string("(greyed popup ") + steps[i] + ")";
        // The right arrow key opens the popup of the highlighted item, so the highlight has to be
        // set first.
        menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Right);
        QApplication::processEvents();
        // From here on the opened popup is the current menu. The walk goes on only when it is
        // shown on the screen, because the key and the highlight of the next step are meant for a
        // visible menu.
        menu = a->menu();
        if (!QTest::qWaitForWindowExposed(menu, 30000))
            return std::string("(not opened ") + steps[i] + ")";
    }
    // Looks in the last menu of the walk only and does not descend. An item moved into another
    // popup is thus reported as missing, which is the purpose of testing each road by itself.
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu() && ActionCommandId(a) == id) {
            // There is no way out through the status tip here as in the StatusHints test. These
            // rows require that the item can really be chosen.
            if (!a->isEnabled())
                return "(greyed item)";
            // Cleared at the last moment, since the popups highlighted on the way may have put
            // texts of their own into the status bar.
            main.statusBar()->clearMessage();
            menu->setActiveAction(a);
            QApplication::processEvents();
            return FromQ(main.statusBar()->currentMessage());
        }
    return "(no item)";
}

}  // namespace

// Runs once for each row of kItemHints. The fixture is built anew each time, so every row has a
// fresh program and the windows opened by one row do not affect the next.
TEST_P(StatusHints, TheHighlightedItemShowsItsCommandsHint)
{
    const HintCase& c = GetParam();
    Open(c.where);
    std::string hint = HintOfItem(Main(), c.id);
    // Whether an item is greyed depends on the state the window happens to be in. The hint is
    // required in both cases, so a greyed item is checked by its tip. If the menus lack it
    // altogether, "(no item)" remains and the comparison fails.
    if (hint == "(no item)")
        hint = HintOfGreyedItem(Main(), c.id);
    EXPECT_EQ(hint, c.hint);
}

// The docked fit dialog's own menu: its items' hints show in the main
// window's status bar.
TEST_F(FitDialogHints, TheDialogsMenuItemsShowTheirHintsInTheStatusBar)
{
    Open(Where::Fit);
    auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
    ASSERT_NE(fit, nullptr);
    FitDialog* dialog = nullptr;
    // The dialog is a window of its own and not a child of the client area, so it is sought among
    // the application's top-level windows. Hidden dialogs are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = dynamic_cast<FitDialog*>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr) << "no fit dialog beside the fit window";
    const struct {
        int id;
        const char* hint;
    } cases[] = {
        {9610, "Andere Fitfunktionen auswählen"},
        {9612, "Aktuellen Datenausschnitt ändern"},
        {9613, "Differenz zwischen Daten und Modellrechnung anzeigen"},
        {9614, "Achsenskalierung automatisch anpassen"},
        {9615, "Punktedichte für die Fitkurve ändern"},
        {9616, "Plot der Daten und der Modellrechnung"},
        {9617, "Dialog verstecken, wenn das Fitfenster inaktiv ist"},
        {9618, "Position des Dialogs relativ zum Fitfenster fixieren"},
        {9619, "Dialog an der rechten Seite des Fitfensters fixieren"},
    };
    // The walk starts in the dialog's menu bar, and the text is read from the main window. The id
    // is added to the message because all rows share this one test, and EXPECT lets the remaining
    // rows run after a failure.
    for (const auto& c : cases)
        EXPECT_EQ(HintOfItem(Main(), c.id, dialog->Menu()), c.hint) << c.id;
}

// Adds a marked object to the windows of the base class, along with opening and closing context
// menus. The order in a test is OpenMarked, then the menu, then CloseMenus.
class RoadHints : public HintWindows, public testing::WithParamInterface<RoadHintCase> {
protected:
    // The case's window with a marked object: a data view of a measured
    // series with its curve marked, a fit window with its data curve marked.
    void OpenMarked(Where where)
    {
        // Does not use Open for the data view: the view opened there is given no set, while a mark
        // needs a curve to stand on.
        if (where == Where::DataView) {
            // Set 1 is taken as present in a fresh program; nothing here creates it.
            QuelmoData& set = *Client().Sets().GetSet(1);
            // Seven pairs: X runs from 0 to 3 in steps of 0.5, and Y has one value for each of
            // them. The two lists must stay equally long.
            VectorToArry(set.X, std::vector<double>{0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0});
            VectorToArry(set.Y, std::vector<double>{12.1, 11.7, 13.4, 12.9, 15.2, 14.8, 16.3});
            set.Set2D(true);
            set.SetTitle("Pegel Ost");
            DataFrame* frame = Client().ShowSetInDataView(1, false);
            ASSERT_NE(frame, nullptr);
            Client().ActivateChild(frame);
            view = frame->DataView();
        } else if (where == Where::Fit) {
            Open(Where::Fit);
            auto* fit = dynamic_cast<FitFrame*>(Client().ActiveChild());
            ASSERT_NE(fit, nullptr);
            view = fit->Window();
        } else {
            // Reached for the main window, whose rows need no marked object. The view stays null
            // then, so code that follows must not use it for such a row.
            return;
        }
        // repaint draws at once instead of waiting for the event loop. The curve has thus been
        // drawn before it is marked.
        view->repaint();
        QApplication::processEvents();
        DiagObjRef curve;
        curve.Set(DOK_Curve, 0, 0);
        // The rows with kMarked in their steps depend on this mark, because their popup is the one
        // that works on the marked object.
        ASSERT_TRUE(view->MarkObject(curve, true));
        // The keys go to the view, as after a click into it (the fit
        // dialog beside the fit window had them).
        QApplication::setActiveWindow(view->window());
        // Activating a window is a request that the window system answers later. The focus is set
        // after the wait, as OpenContextMenu sends its keyboard event to whichever widget has the
        // focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view->window(), 30000));
        view->setFocus();
        QApplication::processEvents();
    }
    // The context menu as the user opens it; null when none shows.
    QMenu* OpenContextMenu(Where where)
    {
        // Follows the two ways of a user: on the empty client area the mouse decides the place,
        // while in a document window the menu key goes to the focused widget that OpenMarked has
        // chosen.
        if (where == Where::Main) {
            // The right button on the empty client area.
            QWidget* area = Client().viewport();
            const QPoint at(40, 40);
            QContextMenuEvent e(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
            QApplication::sendEvent(area, &e);
        } else {
            // The menu key where the focus is.
            QWidget* focus = QApplication::focusWidget();
            // Without a focused widget there is no receiver for the key. The null leads to the
            // test's message "no context menu".
            if (!focus)
                return nullptr;
            QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), focus->mapToGlobal(QPoint(0, 0)));
            QApplication::sendEvent(focus, &e);
        }
        QApplication::processEvents();
        // The menu is looked up after sendEvent has returned, which relies on the window showing
        // it without waiting for its end. A menu run in its own loop inside the handler would hold
        // the test there.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Null as well when the popup is not a menu or does not reach the screen within 30
        // seconds, so a caller has one thing to check.
        return menu && QTest::qWaitForWindowExposed(menu, 30000) ? menu : nullptr;
    }
    void CloseMenus()
    {
        // Each round closes the popup that is active at the moment, so a menu with an open submenu
        // may need several. The limit of ten keeps a popup that refuses to close from hanging the
        // test.
        for (int i = 0; i < 10 && QApplication::activePopupWidget(); ++i) {
            QApplication::activePopupWidget()->close();
            QApplication::processEvents();
        }
        // Also takes the highlight from the bar, which can remain after its popup has closed.
        Main().menuBar()->setActiveAction(nullptr);
        QApplication::processEvents();
    }

    // Set by OpenMarked and owned by its window, not by the fixture. Null for the rows of the main
    // window.
    DiagPrnWidget* view = nullptr;
};

TEST_P(RoadHints, TheHighlightedItemShowsItsHintOnEveryRoad)
{
    const RoadHintCase& c = GetParam();
    OpenMarked(c.where);
    // An ASSERT that failed in OpenMarked has ended only that function. Without this line the test
    // would walk the menus of a window that is missing or has nothing marked.
    ASSERT_FALSE(HasFatalFailure());
    std::string hint;
    if (c.road == Road::Context) {
        QMenu* menu = OpenContextMenu(c.where);
        ASSERT_NE(menu, nullptr) << "no context menu";
        // The whole array is passed, two slots, because a context menu has no title to be used up
        // first.
        hint = HintAlong(Main(), menu, c.steps, std::size(c.steps), c.id);
    } else {
        // The bar's menu opened as the keyboard opens it.
        QMenuBar* bar = Main().menuBar();
        // Found by its shown title among the visible menus of the bar. It is checked before use,
        // since a null would be dereferenced two steps later.
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible() && ShownText(a) == c.steps[0])
                top = a;
        ASSERT_NE(top, nullptr) << "no menu " << c.steps[0];
        bar->setActiveAction(top);
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(top->menu(), 30000));
        // The first step was used up by opening the bar's menu, so the walk gets the array from
        // its second slot. For {"&Anzeige", kMarked} that leaves one step; for {"&Datei"} the slot
        // is null and the item is sought at once.
        hint = HintAlong(Main(), top->menu(), c.steps + 1, std::size(c.steps) - 1, c.id);
    }
    // Comes before the comparison and outside both branches, so the program is taken down without
    // an open popup on either road.
    CloseMenus();
    EXPECT_EQ(hint, c.hint);
}

// The function replaces the running number in the test's name with the row's name, which gives
// names ending in /MainBarLoad and lets a single row be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Roads, RoadHints, testing::ValuesIn(kRoadHints),
                         [](const testing::TestParamInfo<RoadHintCase>& info) { return std::string(info.param.name); });

// Same naming for the larger table. A name used twice would be rejected by GoogleTest when the
// tests are registered.
INSTANTIATE_TEST_SUITE_P(Items, StatusHints, testing::ValuesIn(kItemHints),
                         [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// Stands apart from HintWindows because it reads the toolbars and not the menus. It needs the
// switch of the hint mode, which is done through the toolbars' own context menu as a user does it.
class ToolbarHints : public testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }
    QMainWindow& Main() { return *program.app.Frame(); }
    Toolbars& Bars() { return *program.app.Frame()->Bars(); }
    // "&Hinweise zu Symbolen in der Statuszeile" from the toolbars' menu.
    void HintsIntoTheStatusBar()
    {
        // The menu is made for this call and deleted at the end of the function by the unique_ptr,
        // so the loop below must not keep its actions.
        std::unique_ptr<QMenu> menu(Bars().ContextMenu(&Main(), program.app.Frame()));
        for (QAction* a : menu->actions())
            if (ActionCommandId(a) == CM_TOOLBARSTATUSHINTS) {
                // The signal comes before the trigger, in the order in which a user would open the
                // menu and then choose from it. A slot that prepares the item's state has thus run
                // already.
                emit menu->aboutToShow();
                a->trigger();
            }
        QApplication::processEvents();
    }

    // Declared in the same order as in HintWindows and for the same reason: the prompts have to
    // exist before the program and outlive it.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    RoadProgram program;
};

TEST_F(ToolbarHints, ButtonsShowTheirCommandsHintAndUserButtonsTheirNumber)
{
    // A user button made with the command language.
    CmdFrame* cmd = CmdFrame::OpenOrCreate(&program.Client(), program.Client().ScriptSets());
    ASSERT_NE(cmd, nullptr);
    // The 3 is the number of the button, which the hint expected below repeats. The label "Knopf"
    // must not appear in the status bar.
    cmd->Run("TOOLBUTTON(3, \"Knopf\", \"PRINT(4711)\", 2)", false, true);
    QApplication::processEvents();
    // The command window has done its work once the button exists. It is closed before the bars
    // are read, so the buttons compared below are those shown without it.
    cmd->close();
    QApplication::processEvents();
    // The data view's buttons stand in the window's bar from the start.

    // Without the hint mode the status bar stays empty.
    EXPECT_EQ(HintOfButton(Main(), Bars().General(), 7192), "");
    // Comes after the check of the empty status bar. In the other order that check would no longer
    // show that the hints stay away until they are switched on.
    HintsIntoTheStatusBar();
    const struct {
        QToolBar* bar;
        int id;
        const char* hint;
    } cases[] = {
        {Bars().General(), 7192, "Datensatz-Verwaltung starten oder schließen"},
        {Bars().General(), 15972, "Benutzerdefinierte Schaltfläche 3"},
        {Bars().Specific(), 7186, "Ausschnitt für den aktuellen Datensatz wählen"},
        {Bars().Specific(), 7211, "Logarithmische Daten- und Achsenskalierung in X-Richtung"},
        {Bars().Specific(), 7161, "Einen Datensatz aus einer Datei laden"},
        // A command without a hint shows none, not its menu text.
        {Bars().Specific(), 7110, ""},
    };
    // An expected empty text is a real demand: a missing button gives "(no button)" and would not
    // pass for a command without a hint.
    for (const auto& c : cases)
        EXPECT_EQ(HintOfButton(Main(), c.bar, c.id), c.hint) << c.id;

    // An image window brings its buttons: the stack's hint.
    ASSERT_TRUE(ClickRoadMenu(program.Menus(), {"&Fenster", "B&ildbearbeitungsfenster"}));
    QApplication::processEvents();
    // Asks for the bar again instead of using the one from the table above, since the image window
    // has changed which buttons are shown.
    EXPECT_EQ(HintOfButton(Main(), Bars().Specific(), 18252), "Bilder aufaddieren (stacken) wie zuletzt ausgerichtet");
}

}  // namespace ORV_UNITY_ID
