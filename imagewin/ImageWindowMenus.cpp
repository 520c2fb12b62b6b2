// The full and reduced menus of the image window (see ImageWindowMenus.h).
// Each popup is a table of its own, so the two menus share what they have in
// common; the texts are the window's German texts with the key hints after a tab.
#include "imagewin/ImageWindowMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <cstddef>
#include <iterator>

#include "imagewin/ImageWindowHints.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"

namespace {

// Turns constant tables of commands, separators and nested popups into Qt menus: two menu bars and
// seven popup menus, picked by id. BuildImageWindowMenu and BuildImageWindowPopup find the table
// and pass it to AddEntries, which walks it in order and calls itself for nested popups. Commands
// go in with the target window the caller gave and get their status text from ImageCommandHint.
// Tables point to one another, so a table has to stand above those that name it; runs of entries
// used in several tables are macros.
enum class Kind { Item, Popup, Sep };

// The four macros below fill this aggregate by position, so a change to the order or number of the
// fields has to be made in them too. The pointers refer to static tables and literals and own
// nothing.
struct MenuEntry {
    Kind kind;
    int id;  // popups: the id their enabler answers under, else 0
    // UTF-8, null for a separator. An ampersand marks the letter for keyboard access, and a tab
    // sets off the key hint. The hint is mere text: the key is mapped in ImageWindowKeys.cpp, so
    // "Strg+L" here and the Ctrl+L row there have to be changed together.
    const char* text;
    // Null with a count of 0 unless the entry is a popup.
    const MenuEntry* items;
    std::size_t count;
};

// None of these macros ends with a comma, and neither do the item runs built from them; the table
// that uses a run adds it.
#define ITEM(id, text) {Kind::Item, id, text, nullptr, 0}
#define SEP {Kind::Sep, 0, nullptr, nullptr, 0}
// std::size needs the real array, not a pointer, so the table must be fully defined above this
// use. The count then follows when entries are added.
#define POPUP(text, table) {Kind::Popup, 0, text, table, std::size(table)}
// For popups that have to be found again later: AddEntries stores this id in the data of the
// popup's action.
#define POPUP_ID(id, text, table) {Kind::Popup, id, text, table, std::size(table)}

// File

#define LIST_ITEMS                                                                                    \
    ITEM(CM_LISTDIALOG, "Bilder-&Liste bearbeiten...\tStrg+L"),                                       \
    ITEM(CM_LISTUSE, "Liste ver&wenden"),                                                             \
    SEP,                                                                                              \
    ITEM(CM_LISTPATHS, "&Pfad der Bilddatei(en) ändern..."),                                          \
    ITEM(CM_LISTRENAME, "Datei&namen in der Bilderliste ändern..."),                                  \
    ITEM(CM_LISTCOPYMARKED, "... markierte &kopieren ..."),                                           \
    ITEM(CM_LISTMOVEMARKED, "... markierte &verschieben ..."),                                        \
    ITEM(CM_LISTCOPYUNMARKED, "... nicht markierte k&opieren ..."),                                   \
    ITEM(CM_LISTMOVEUNMARKED, "... nicht markierte v&erschieben ..."),                                \
    SEP,                                                                                              \
    ITEM(CM_LISTREMOVEUNMARKED, "&Nicht markierte Einträge entfernen"),                               \
    ITEM(CM_LISTREMOVEMISSING, "Einträge zu &fehlenden Dateien entfernen"),                           \
    ITEM(CM_LISTREMOVEALL, "Alle Einträge entfernen"),                                                \
    ITEM(CM_LISTREMOVEDOUBLE, "&Doppelte Einträge entfernen"),                                        \
    ITEM(CM_LISTREMOVERANGE, "&Bereich von...bis entfernen"),                                         \
    ITEM(CM_LISTREMOVEDEVIATION, "Einträge zu &hoher Abweichung entfernen, Dateien löschen ..."),     \
    ITEM(CM_LISTREMOVEUNALIGNED, "Nicht &ausgerichtete Einträge entfernen, Dateien löschen ..."),     \
    SEP,                                                                                              \
    ITEM(CM_LISTMARKALL, "Alle Einträge &markieren"),                                                 \
    ITEM(CM_LISTUNMARKALL, "Alle Einträge a&bschalten"),                                              \
    ITEM(CM_LISTRESET, "Alles &zurücksetzen"),                                                        \
    ITEM(CM_LISTBYDEVIATION, "Auswahl nach Abwei&chung"),                                             \
    ITEM(CM_LISTBYSHIFT, "Auswahl nach &Verschiebung"),                                               \
    ITEM(CM_LISTBYROTATION, "Auswahl nach R&otation"),                                                \
    ITEM(CM_LISTINVERT, "Auswahl &umkehren"),                                                         \
    ITEM(CM_LISTRESETSIZES, "Bild&größeninformationen zurücksetzen"),                                 \
    ITEM(CM_LISTRESTOREORDER, "&Reihenfolge wiederherstellen"),                                       \
    ITEM(CM_LISTFIXORDER, "Rei&henfolge fixieren"),                                                   \
    ITEM(CM_LISTAUTOALIGN, "Auswahl für &automatische Ausrichtung"),                                  \
    SEP,                                                                                              \
    ITEM(CM_LISTCOPY, "Liste &kopieren"),                                                             \
    ITEM(CM_LISTPASTE, "Liste &einfügen")

// Has no export or import of the list, because the full File menu offers both in its own Export
// and Import popups.
const MenuEntry kListFull[] = {LIST_ITEMS};
// Adds the export and import of the list, since the reduced File menu lacks the popups that hold
// them. The list's key menu uses this longer table too, whichever menu bar is shown.
const MenuEntry kListReduced[] = {
    LIST_ITEMS,
    SEP,
    ITEM(CM_LISTEXPORT, "Liste e&xportieren"),
    ITEM(CM_LISTIMPORT, "Liste &importieren"),
};

// The dark and flat exports stand here and again in the dark and flat popups under the same ids,
// partly with other texts. A command that is renumbered or dropped has to be followed in both
// places.
const MenuEntry kExport[] = {
    ITEM(CM_EXPORTIMAGE16, "&Bild in Datensatz, 16 Bit pro Farbe"),
    ITEM(CM_EXPORTIMAGE8, "B&ild in Datensatz, 8 Bit pro Farbe"),
    ITEM(CM_EXPORTRAW16, "&Rohbild in Datensatz, 16 Bit pro Farbe"),
    ITEM(CM_EXPORTRAW8, "R&ohbild in Datensatz, 8 Bit pro Farbe"),
    ITEM(CM_EXPORTBAYER16, "... als Ba&yer-Bild in 16 Bit"),
    ITEM(CM_EXPORTBAYER8, "... als Bayer-Bild in 8 Bit"),
    SEP,
    ITEM(CM_EXPORTDARK16, "&Darkframe in Datensatz, 16 Bit pro Farbe"),
    ITEM(CM_EXPORTDARK8, "D&arkframe in Datensatz, 8 Bit pro Farbe"),
    ITEM(CM_EXPORTFLAT16, "&Flat in Datensatz, 16 Bit pro Farbe"),
    ITEM(CM_EXPORTFLAT8, "F&lat in Datensatz, 8 Bit pro Farbe"),
    SEP,
    ITEM(CM_EXPORTCURVE, "&Gradationskurve in Datensatz"),
    ITEM(CM_LISTEXPORT, "Bilder-Li&ste"),
};

// The dark, flat and list imports are also reachable from the dark, flat and reduced list popups,
// with the same ids.
const MenuEntry kImport[] = {
    ITEM(CM_USEDATASET, "Datensatz als &Bild verwenden..."),
    ITEM(CM_IMPORTDARK, "&Darkframe importieren aus Datensatz"),
    ITEM(CM_IMPORTFLAT, "&Flat importieren aus Datensatz"),
    ITEM(CM_IMPORTCURVE, "&Gradationskurve aus Datensatz kopieren"),
    ITEM(CM_LISTIMPORT, "Liste &importieren"),
};

// Opens both File menus; the list popup follows it directly, which is why the run ends without a
// separator.
#define FILE_HEAD                                                                                     \
    ITEM(CM_SELECTIMAGES, "&Bilder auswählen, erstes öffnen...\tStrg+O"),                             \
    ITEM(CM_ADDIMAGES, "&Weitere Bilder auswählen...")

// Kept apart from the head and the tail because the full menu puts the Export and Import popups
// between this run and the tail.
#define FILE_PROCESSING                                                                               \
    ITEM(CM_OPENPROCESSING, "Bildbearbeitungsdatei ö&ffnen..."),                                      \
    ITEM(CM_SAVEPROCESSING, "&Speichern...\tStrg+S"),                                                 \
    ITEM(CM_IMAGEFILEINFO, "Datei-&Info")

// Closes both File menus. Its own separator divides the new window from the exit; the one in front
// of the run is set by the tables.
#define FILE_TAIL                                                                                     \
    ITEM(kNewImageWindowCommand, "&Neues Bildbearbeitungfenster\tStrg+Shift+I"),                       \
    SEP,                                                                                              \
    ITEM(kExitCommand, "Beenden\tAlt+F4")

// Uses the short list popup, as the list export and import come with kExport and kImport further
// down.
const MenuEntry kFileFull[] = {
    FILE_HEAD, POPUP("Bilder-&Liste\tAlt-L", kListFull), SEP, FILE_PROCESSING, SEP,
    POPUP("E&xport", kExport), POPUP("&Import", kImport), SEP, FILE_TAIL,
};
// The full menu without the Export and Import popups; the datasets for dark and flat remain
// reachable through the calibration popup of the Edit menu.
const MenuEntry kFileReduced[] = {
    FILE_HEAD, POPUP("Bilder-&Liste\tAlt-L", kListReduced), SEP, FILE_PROCESSING, SEP, FILE_TAIL,
};

// Edit: calibration

const MenuEntry kDarkDebayer[] = {
    ITEM(CM_DARKDEBAYER_FIRST, "Verkleinert..."),
    ITEM(CM_DARKDEBAYER_FIRST + 1, "&Lineare Interpolation..."),
    ITEM(CM_DARKDEBAYER_FIRST + 2, "&VNG-Interpolation..."),
    ITEM(CM_DARKDEBAYER_FIRST + 3, "&PPG-Interpolation..."),
    ITEM(CM_DARKDEBAYER_LAST, "&AHD-Interpolation..."),
};

// The dark and flat popups; their key menus add the keeping of the master's
// file behind "speichern" and the section paste (and, for the dark, the
// bias items) at the end.
#define DARK_HEAD                                                                                     \
    ITEM(CM_DARKON, "&Darkframe subtrahieren\tStrg+D"),                                               \
    SEP,                                                                                              \
    ITEM(CM_DARKCREATE, "D&unkelbilder auswählen und Master-Dark oder -Bias berechnen"),              \
    ITEM(CM_DARKFROMLIST, "Master-Dark aus der aktuellen Bildauswahl &berechnen"),                    \
    ITEM(CM_DARKADD, "Dunkelbilder auswählen und &zu Master-Dark hinzufügen"),                       \
    ITEM(CM_DARKADDLIST, "Aktuelle Bildauswahl zum Master-Dark hinzu&fügen"),                        \
    SEP,                                                                                              \
    ITEM(CM_HOTPIXELCREATE, "Bilder auswählen und Ho&tpixel-Korrektur berechnen"),                    \
    ITEM(CM_HOTPIXELFROMLIST, "&Hotpixel-Korrektur aus der aktuellen Bildauswahl berechnen"),         \
    SEP,                                                                                              \
    ITEM(CM_DARKLOAD, "Master-&Dark laden..."),                                                       \
    ITEM(CM_DARKSAVE, "Master-Dark auslagern (&speichern)...")

// Starts with the removal so that kDarkKeys can slip its extra item in right behind the saving at
// the end of DARK_HEAD. The debayer popup carries an id, unlike the other nested popups of the
// Edit menu.
#define DARK_TAIL                                                                                     \
    ITEM(CM_DARKREMOVE, "Master-Dark l&öschen"),                                                      \
    POPUP_ID(CM_DARKDEBAYERPOPUP, "Deb&ayer []", kDarkDebayer),                                       \
    ITEM(CM_DARKWEIGHT, "&Gewicht des Master-Dark definieren"),                                       \
    ITEM(CM_DARKDESCRIPTION, "Bes&chreibung des Master-Dark bearbeiten"),                             \
    SEP,                                                                                              \
    ITEM(CM_EXPORTDARK16, "Master-Dark e&xportieren in Datensatz, 16 Bit pro Farbe"),                 \
    ITEM(CM_EXPORTDARK8, "D&arkframe in Datensatz, 8 Bit pro Farbe"),                                 \
    ITEM(CM_IMPORTDARK, "Master-Dark &importieren aus Datensatz"),                                    \
    SEP,                                                                                              \
    ITEM(CM_DARKCOPY, "Master-Dark &kopieren"),                                                       \
    ITEM(CM_DARKCOPYWHOLE, "... &vollständig (statt Ausschnitt)"),                                    \
    ITEM(CM_DARKCOPYBITMAP, "Master-Dark k&opieren als Bitmap"),                                      \
    ITEM(CM_DARKCOPYSCALED, "Skaliertes Master-Dark, ggf. mit Bias, kopieren"),                       \
    ITEM(CM_DARKPASTE, "Master-Dark &einfügen")

// Used by the Bias popup of the calibration menu and at the end of the dark key menu.
#define BIAS_ITEMS                                                                                    \
    ITEM(CM_BIASLOAD, "Master-&Bias für Dark-Skalierung auswählen..."),                               \
    ITEM(CM_BIASREMOVE, "Biasframe &entfernen")

// Built like DARK_HEAD and cut at the same place, behind the saving, for the item kFlatKeys
// inserts. It has no hot pixel group.
#define FLAT_HEAD                                                                                     \
    ITEM(CM_FLATON, "&Flat-Korrektur durchführen"),                                                   \
    SEP,                                                                                              \
    ITEM(CM_FLATCREATE, "Flats aus&wählen und Master-Flat berechnen"),                                \
    ITEM(CM_FLATFROMLIST, "Master-Flat aus der aktuellen Bildauswahl &berechnen"),                    \
    ITEM(CM_FLATADD, "Flats auswählen und &zu Master-Flat hinzufügen"),                               \
    ITEM(CM_FLATADDLIST, "Aktuelle Bildauswahl zum Master-Flat hi&nzufügen"),                         \
    SEP,                                                                                              \
    ITEM(CM_FLATLOAD, "Master-&Flat laden..."),                                                       \
    ITEM(CM_FLATSAVE, "Master-Flat auslagern (&speichern)...")

// The counterpart of DARK_TAIL without a debayer popup and without the scaled copy, which takes a
// bias into account.
#define FLAT_TAIL                                                                                     \
    ITEM(CM_FLATREMOVE, "Master-Flat l&öschen"),                                                      \
    ITEM(CM_FLATWEIGHT, "&Gewicht des Master-Flat definieren"),                                       \
    ITEM(CM_FLATDESCRIPTION, "Bes&chreibung des Master-Flat bearbeiten"),                             \
    SEP,                                                                                              \
    ITEM(CM_EXPORTFLAT16, "Master-Flat e&xportieren in Datensatz, 16 Bit pro Farbe"),                 \
    ITEM(CM_EXPORTFLAT8, "F&lat in Datensatz, 8 Bit pro Farbe"),                                      \
    ITEM(CM_IMPORTFLAT, "Master-Flat &importieren aus Datensatz"),                                    \
    SEP,                                                                                              \
    ITEM(CM_FLATCOPY, "Master-Flat &kopieren"),                                                       \
    ITEM(CM_FLATCOPYWHOLE, "... &vollständig (statt Ausschnitt)"),                                    \
    ITEM(CM_FLATCOPYBITMAP, "Master-Flat k&opieren als Bitmap"),                                      \
    ITEM(CM_FLATPASTE, "Master-Flat &einfügen")

// The version for the calibration popup: 12 entries of the head and 14 of the tail, separators
// included, make 26.
const MenuEntry kDark[] = {DARK_HEAD, DARK_TAIL};

// The version for the key menu has 31 entries: the 26 of kDark, the keeping of the file between
// head and tail, the section paste, a separator and the two bias items.
const MenuEntry kDarkKeys[] = {
    DARK_HEAD,
    ITEM(CM_DARKKEEPFILE, "Master-Dark zusätzlich auch mit Auswertungen speichern"),
    DARK_TAIL,
    ITEM(CM_DARKPASTESECTION, "... in Ausschnitt"),
    SEP,
    BIAS_ITEMS,
};

// The calibration popup's version with 9 and 12 entries, 21 in all.
const MenuEntry kFlat[] = {FLAT_HEAD, FLAT_TAIL};

// Two entries more than kFlat, so 23: the keeping of the file in the middle and the section paste
// at the end.
const MenuEntry kFlatKeys[] = {
    FLAT_HEAD,
    ITEM(CM_FLATKEEPFILE, "Master-Flat zusätzlich auch mit Auswertungen speichern"),
    FLAT_TAIL,
    ITEM(CM_FLATPASTESECTION, "... in &Ausschnitt"),
};

// A popup of its own for the calibration menu. There is no key menu for the bias in kPopupMenus;
// by key its items are found at the end of kDarkKeys.
const MenuEntry kBias[] = {BIAS_ITEMS};

// Serves both as a calibration popup and as a key menu, with no second version. The creation of
// the bad pixel map is offered again in the full macro menu.
const MenuEntry kBadPixels[] = {
    ITEM(CM_BADPIXELMAP, "Badpixel-&Map erstellen"),
    ITEM(CM_BADPIXLOAD, "Badpi&xel- und Crop-Daten aus Datei laden..."),
    ITEM(CM_BADPIXREMOVE, "Badpixel- und Crop-Daten &entfernen"),
    SEP,
    ITEM(CM_CROPEDIT, "&Crop-Daten bearbeiten..."),
    ITEM(CM_CROPSECTION, "Aktuellen &Ausschnitt für Crop verwenden..."),
    SEP,
    ITEM(CM_BADPIXONDARK, "Badpixel-Interpolation auf Master-&Dark anwenden"),
    ITEM(CM_BADPIXONBIAS, "Badpixel-Interpolation auf Master-&Bias anwenden"),
    ITEM(CM_BADPIXONFLAT, "Badpixel-Interpolation auf Master-&Flat anwenden"),
};

// Part of both Edit menus. The hints Alt-D, Alt-F and Alt-X belong to the key rows that send
// CM_KEYMENU_FIRST, the id after it and the one at offset 3; the bias popup has no key and so no
// hint.
const MenuEntry kCalibration[] = {
    POPUP("&Dark\tAlt-D", kDark),
    POPUP("&Flat\tAlt-F", kFlat),
    POPUP("&Bias", kBias),
    POPUP("Badpi&xel + Crop\tAlt-X", kBadPixels),
};

// The four commands that handle an existing template, common to both versions of the popup.
#define DISTORTION_ITEMS                                                                              \
    ITEM(CM_TEMPLATECOPY, "&Verzeichnungskorrekturvorlage"),                                          \
    ITEM(CM_TEMPLATEPASTE, "Vorlage &einfügen"),                                                      \
    ITEM(CM_TEMPLATEAPPLY, "Vorlage auf die Bilderliste &anwenden"),                                  \
    ITEM(CM_TEMPLATEREMOVE, "Korrektur aus der Bilderliste &entfernen")

// Adds the two ways to make a template, from star pairs in the clipboard or from an alignment,
// which the reduced popup leaves out.
const MenuEntry kDistortionFull[] = {
    DISTORTION_ITEMS,
    SEP,
    ITEM(CM_TEMPLATEFROMPAIRS, "Vorlage aus einer &Sternpaarliste in der Zwischenablage erzeugen"),
    ITEM(CM_TEMPLATEFROMALIGN, "&Vorlage aus einer Bildausrichtung erzeugen"),
};
const MenuEntry kDistortionReduced[] = {DISTORTION_ITEMS};

// One table for four places: both Edit menus, the context menu and the section key menu. The hints
// follow the key table, where a digit alone shows a section and Alt with the digit defines it; 4
// and 0 mark the sections and the region list.
const MenuEntry kSections[] = {
    ITEM(CM_SECTION1, "Ausschnitt &1 definieren\tAlt+1"),
    ITEM(CM_SECTION2, "Ausschnitt &2 definieren (wie mit Strg)\tAlt+2"),
    ITEM(CM_SECTION3, "Ausschnitt &3 definieren (wie mit Shift)\tAlt+3"),
    ITEM(CM_SECTIONMANUAL, "Ausschnitt &manuell definieren"),
    SEP,
    ITEM(CM_SECTION1DELETE, "Auschnittdefinion 1 &löschen"),
    ITEM(CM_SECTION2DELETE, "Auschnittdefinion 2 l&öschen"),
    ITEM(CM_SECTION3DELETE, "Auschnittdefinion 3 lö&schen"),
    SEP,
    ITEM(CM_SHOWSECTION1, "Nur Ausschnitt 1 anzeigen\t1"),
    ITEM(CM_SHOWSECTION2, "Nur Ausschnitt 2 anzeigen\t2"),
    ITEM(CM_SHOWSECTION3, "Nur Ausschnitt 3 anzeigen\t3"),
    ITEM(CM_SECTIONSMARK, "Ausschnitte 1 bis 3 markieren\t4"),
    SEP,
    ITEM(CM_REGIONSEXTEND, "Bereichsliste &erweitern\tAlt+0"),
    ITEM(CM_REGIONSMARK, "Bereichsliste markieren/&demarkieren\t0"),
    ITEM(CM_REGIONSEDIT, "Bereichsliste &bearbeiten"),
    ITEM(CM_REGIONSDELETE, "Bereichsliste lös&chen"),
    ITEM(CM_REGIONSCOPY, "Bereichsliste &kopieren"),
    ITEM(CM_REGIONSPASTE, "Bereichsliste &an-/einfügen"),
};

// Edit: copy and paste

#define COPY_ITEMS                                                                                    \
    ITEM(CM_COPYALL, "&Alles kopieren\tStrg+Shift+C"),                                                \
    ITEM(CM_COPYSETTINGS, "&Einstellungen für Format und Vorschau"),                                  \
    SEP,                                                                                              \
    ITEM(CM_COPYBITMAP, "B&ild als Bitmap\tStrg+C"),                                                  \
    ITEM(CM_COPYARRAY16, "&Bild als Datenfeld in 16 Bit"),                                            \
    ITEM(CM_COPYRAWBITMAP, "R&ohbild als Bitmap"),                                                    \
    ITEM(CM_COPYRAWARRAY, "&Rohbild als Datenfeld in 16 Bit"),                                        \
    ITEM(CM_COPYBAYERBITMAP, "... als Bayer-Bitmap"),                                                 \
    ITEM(CM_COPYBAYERARRAY, "... als Ba&yer-Datenfeld in 16 Bit"),                                    \
    SEP,                                                                                              \
    ITEM(CM_COPYCURVE, "&Gradationskurve"),                                                           \
    ITEM(CM_COPYLIST, "Bilder-&Liste")

// Adds the alignment and star values to the common run. Ids count up from the first one of their
// group, so a text has to stay with its offset: CM_COPYALIGN_FIRST + 2 is the rotation,
// CM_COPYSTARS_FIRST + 3 the star diameter. Moving a line is harmless, renumbering it changes what
// the item sends.
const MenuEntry kCopyFull[] = {
    COPY_ITEMS,
    SEP,
    ITEM(CM_COPYALIGN_FIRST, "Positionskorrektur &X"),
    ITEM(CM_COPYALIGN_FIRST + 1, "Positionskorrektur &Y"),
    ITEM(CM_COPYALIGN_FIRST + 2, "&Rotationskorrektur (Deg)"),
    ITEM(CM_COPYALIGN_FIRST + 3, "&Skalierungskorrektur"),
    ITEM(CM_COPYALIGN_FIRST + 4, "&Abweichung"),
    ITEM(CM_COPYALIGN_FIRST + 5, "&Transformationskoeffizienten"),
    SEP,
    ITEM(CM_COPYSTARS_FIRST, "&Alles (als 3D-Datensatz)"),
    ITEM(CM_COPYSTARS_FIRST + 1, "&Zahl der im Bild identifizierten Sterne"),
    ITEM(CM_COPYSTARS_FIRST + 2, "... im vorgegebenen &Master-Ausschnitt"),
    ITEM(CM_COPYSTARS_FIRST + 3, "Sterndurchmesser (&FWHM)"),
    ITEM(CM_COPYSTARS_FIRST + 4, "&Exzentrizität"),
    ITEM(CM_COPYSTARS_FIRST + 5, "&Winkel der Stern-Elliptizität"),
    ITEM(CM_COPYSTARS_FIRST + 6, "Abweichung von Gaussprofil (ChiSqr)"),
    ITEM(CM_COPYSTARS_FIRST + 7, "&Drift"),
};
// Used in the reduced Edit menu and in the context menu. The copy key menu takes kCopyFull
// instead, even while the reduced bar is shown.
const MenuEntry kCopyReduced[] = {COPY_ITEMS};

// The same in both Edit menus and the context menu. The four hints here agree with the Ctrl+V rows
// of the key table: the plain paste, and with Shift or Alt added the settings or the section.
const MenuEntry kPaste[] = {
    ITEM(CM_PASTEALL, "Alles einf&ügen\tStrg+V"),
    ITEM(CM_PASTEIMAGEONLY, "&Nur Bild ohne Einstellungen"),
    ITEM(CM_PASTESETTINGS, "&Einstellungen für Format und Vorschau\tStrg+Shift+V"),
    ITEM(CM_PASTESECTION, "... in Ausschnitt\tStrg+Alt+V"),
    ITEM(CM_PASTECURVE, "G&radationskurve"),
    SEP,
    ITEM(CM_PASTECOLOUR, "&Farbe oder Mischung in eine Farbebene oder die Gewichtung"),
    ITEM(CM_PASTEHUE, "Farb&ton"),
    ITEM(CM_PASTEINTENSITY, "&Intensität"),
    SEP,
    ITEM(CM_PASTEADD, "&Addieren"),
    ITEM(CM_PASTESUB, "&Subtrahieren"),
    ITEM(CM_PASTEMIN, "&Kleineren Farbwert verwenden"),
    ITEM(CM_PASTEMAX, "&Größeren Farbwert verwenden"),
    ITEM(CM_PASTEMEAN, "&Mittelwert"),
    ITEM(CM_PASTEPRODUCT, "&Produkt der Farbwerte"),
};

// Begins with its own separator, so it can follow the last popup of an Edit menu directly; a
// separator in the table as well would double it.
#define EDIT_TAIL                                                                                     \
    SEP,                                                                                              \
    ITEM(CM_ALIGN, "Bilder &ausrichten...\tStrg+A"),                                                  \
    ITEM(CM_ALIGNMANUAL, "Bilder &manuell ausrichten...\tStrg+M"),                                    \
    ITEM(CM_STACK, "Bilder add&ieren (stacken)...\tStrg+I"),                                          \
    ITEM(CM_CONVERT, "Bilder ko&nvertieren (kalibrieren)..."),                                        \
    ITEM(CM_ALIGNRESIZE, "Ausrichtung an Größen&änderung anpassen..."),                               \
    ITEM(CM_ALIGNWEIGHTS, "&Gewichtung für die automatische Ausrichtung wählen"),                     \
    SEP,                                                                                              \
    ITEM(CM_IMAGEINFO, "Bild-Info anzeigen\ti"),                                                      \
    ITEM(CM_IMAGEINFOCOPY, "Bild-Info kopieren"),                                                     \
    ITEM(CM_DESCRIPTION, "Bes&chreibung bearbeiten"),                                                 \
    ITEM(CM_PIXELINFOCOPY, "&Pixel-Info kopieren"),                                                   \
    ITEM(CM_PEAKANALYSIS, "Peak-Anal&yse"),                                                           \
    SEP,                                                                                              \
    ITEM(CM_SETTINGSDIALOG, "&Einstellungen: Format + Vorschau\tStrg+E")

// The order of the five popups equals that of kEditReduced, so the positions stay the same when
// the menus are switched.
const MenuEntry kEditFull[] = {
    POPUP("&Korrekturbilder + Crop", kCalibration),
    POPUP("&Verzeichnungskorrektur", kDistortionFull),
    POPUP("Bilda&usschnitte\tAlt-A", kSections),
    POPUP("&Kopieren\tAlt-K", kCopyFull),
    POPUP("Einf&ügen\t(Strg+V)", kPaste),
    EDIT_TAIL,
};
// Differs from the full menu in two popups, the distortion correction and the copying, which use
// their shorter tables.
const MenuEntry kEditReduced[] = {
    POPUP("&Korrekturbilder + Crop", kCalibration),
    POPUP("&Verzeichnungskorrektur", kDistortionReduced),
    POPUP("Bilda&usschnitte\tAlt-A", kSections),
    POPUP("&Kopieren\tAlt-K", kCopyReduced),
    POPUP("Einf&ügen\t(Strg+V)", kPaste),
    EDIT_TAIL,
};

// Post-processing

const MenuEntry kDebayer[] = {
    ITEM(CM_DEBAYER_FIRST, "Ver&kleinert..."),
    ITEM(CM_DEBAYER_FIRST + 1, "&Lineare Interpolation..."),
    ITEM(CM_DEBAYER_FIRST + 2, "&VNG-Interpolation..."),
    ITEM(CM_DEBAYER_FIRST + 3, "&PPG-Interpolation..."),
    ITEM(CM_DEBAYER_FIRST + 4, "&AHD-Interpolation..."),
};

// The seven pixel-weight commands of one area, from its first id; the ids
// run first, first + 2 .. first + 7 in the order define, constant,
// brightness, Gauss, limit, remove, low weights.
#define WEIGHT_ITEMS(first)                                                                           \
    ITEM((first), "&Definieren..."),                                                                  \
    ITEM((first) + 2, "mit &konstantem Wert..."),                                                     \
    ITEM((first) + 3, "mit &Helligkeit..."),                                                          \
    ITEM((first) + 4, "mit &Gauss-Funktion..."),                                                      \
    ITEM((first) + 5, "&Begrenzen..."),                                                               \
    ITEM((first) + 6, "&Entfernen"),                                                                  \
    ITEM((first) + 7, "&Pixel mit geringem Gewicht löschen oder ausgewichten...")

// Has 9 entries: the seven weight commands, a separator and the fading. The fading has an id of
// its own outside the run that starts at the first id, so it cannot be part of WEIGHT_ITEMS.
const MenuEntry kRegionWeights[] = {
    WEIGHT_ITEMS(CM_REGIONWEIGHTS_FIRST), SEP,
    ITEM(CM_REGIONWEIGHTSFADE, "&Abblenden oder abgewichten..."),
};
// Same layout as kRegionWeights with the ids for the area outside the region list. The three
// tables have to keep separate first ids, as the id alone tells the areas apart.
const MenuEntry kOuterWeights[] = {
    WEIGHT_ITEMS(CM_OUTERWEIGHTS_FIRST), SEP,
    ITEM(CM_OUTERWEIGHTSFADE, "&Abblenden oder abgewichten..."),
};
// Same layout again for the area outside the active section.
const MenuEntry kSectionWeights[] = {
    WEIGHT_ITEMS(CM_SECTIONWEIGHTS_FIRST), SEP,
    ITEM(CM_SECTIONWEIGHTSFADE, "&Abblenden oder abgewichten..."),
};

// Stands unshortened in both menu bars. The weight commands appear directly for the whole image
// and then in three popups limited to an area. The debayer popup has an id because its action has
// to be found again.
const MenuEntry kPostProcessing[] = {
    ITEM(CM_TRANSFORM, "Bild &transformieren...\tStrg+T"),
    POPUP_ID(CM_DEBAYERPOPUP, "(&De)bayer []", kDebayer),
    ITEM(CM_MAKEBAYER, "&Bayer-Bild erzeugen..."),
    ITEM(CM_RESULTIMAGE, "&Ergebnisbild erzeugen"),
    ITEM(CM_FADEBORDERS, "&Ränder abblenden (oder abgewichten)..."),
    ITEM(CM_CROPTOSECTION, "Auf &Ausschnitt reduzieren"),
    SEP,
    WEIGHT_ITEMS(CM_WEIGHTS_FIRST),
    ITEM(CM_WEIGHTSFADE, "&Ränder abblenden oder abgewichten..."),
    POPUP("N&ur in der Bereichsliste", kRegionWeights),
    POPUP("Außerhalb der &Bereichsliste", kOuterWeights),
    POPUP("&Außerhalb des aktiven Ausschnitts", kSectionWeights),
    ITEM(CM_PASTEWEIGHTS, "Ei&nfügen"),
    SEP,
    ITEM(CM_FLATTEN, "&Bild ebnen durch Polynom-Fit"),
    ITEM(CM_SUBTRACTBACKGROUND, "&Untergrund subtrahieren nach Polynom-Fit\tStrg+U"),
    ITEM(CM_REFLEXCOMPUTE, "Refle&x-Korrektur für das aktuelle Bild berechnen"),
    ITEM(CM_SCATTER, "Streuu&ng für das aktuelle Bild korrigieren"),
    ITEM(CM_PEAKREFLEX, "&Peak-Reflex interpolieren und korrigieren"),
    ITEM(CM_HALOS, "&Streukegel um helle Sterne entfernen"),
    ITEM(CM_ANTIBLOOMING, "Antibl&ooming-Artefakte korrigieren"),
    ITEM(CM_ANTIBLOOMINGONE, "Einzelnes Antibloo&ming-Artefakt korrigieren"),
    ITEM(CM_BAYERARTEFACTS, "Ba&yer-Artefakte korrigieren"),
};

// Appears in the full menu bar alone. The separators take no id, so the offsets run on across
// them: 0 in front of the first, 1 to 5 up to the second, then 6 and the last id.
const MenuEntry kCapture[] = {
    ITEM(CM_CAPTURE_FIRST, "&Live Video"),
    SEP,
    ITEM(CM_CAPTURE_FIRST + 1, "&Video-Quelle wählen"),
    ITEM(CM_CAPTURE_FIRST + 2, "Video-Quelle &trennen"),
    ITEM(CM_CAPTURE_FIRST + 3, "Bild-&Rate wählen"),
    ITEM(CM_CAPTURE_FIRST + 4, "&Weitere Einstellungen"),
    ITEM(CM_CAPTURE_FIRST + 5, "&Belichtungszeit (ToUCam etc.)"),
    SEP,
    ITEM(CM_CAPTURE_FIRST + 6, "Bild &einziehen"),
    ITEM(CM_CAPTURE_LAST, "Bilder &kontinuierlich einziehen"),
};

// The four tools that open both macro menus; a separator follows in the full one, the Starnet item
// in the reduced one.
#define MACRO_HEAD                                                                                    \
    ITEM(CM_MACRO_LOUPE, "&Lupe"),                                                                             \
    ITEM(CM_MACRO_CUTS, "&Schnitte"),                                                                         \
    ITEM(CM_MACRO_BLINK, "&Blinken"),                                                                          \
    ITEM(CM_MACRO_FOURIER, "&Fourier-Transformation")

// Starts with a separator like EDIT_TAIL. The switch for the reduced menus belongs to this shared
// run so that it can be reached from either menu bar; in one bar alone, there would be no item for
// the way back.
#define MACRO_OPTIONS                                                                                 \
    SEP,                                                                                              \
    ITEM(CM_PIXELINFOSHIFT, "Pixel-Info nur mit &Shift"),                                             \
    ITEM(CM_JPEGQUALITY, "&JPEG-Qualität einstellen"),                                                \
    ITEM(CM_LIBRAWODD, "&Kompatibilität mit ungeraden RAW-Bildgrößen"),                               \
    ITEM(CM_REDUCEMENUS, "Men&üs auf Basisfunktionen reduzieren")

// The bad pixel map is the command of the same id from the calibration popup, repeated here among
// the analysis tools.
const MenuEntry kMacroFull[] = {
    MACRO_HEAD,
    SEP,
    ITEM(CM_BADPIXELMAP, "Badpi&xel-Map erstellen"),
    ITEM(CM_MACRO_COORDINATES, "Koordinaten einmessen"),
    ITEM(CM_MACRO_TEMPERATURE, "Kamera-&Temperatur"),
    ITEM(CM_MACRO_RAWNOISE, "&RAW Rauschanalyse"),
    ITEM(CM_MACRO_PATTERNNOISE, "RAW &Pattern Noise"),
    ITEM(CM_MACRO_RAWHISTOGRAMS, "RAW-&Histogramme"),
    ITEM(CM_MACRO_SENSORGAIN, "Sensor-&Gain und -Dynamik bestimmen"),
    ITEM(CM_MACRO_LOCALNOISE, "Lokale Ra&uschanalyse (dekodiert)"),
    SEP,
    ITEM(CM_MACRO_STARNET, "Starnet&++ ausführen"),
    ITEM(CM_MACRO_CORNERMOSAIC, "&Eckenmosaik"),
    ITEM(CM_MACRO_STRIPES, "Streifen-&Korrektur"),
    ITEM(CM_MACRO_RGBMATRIX, "RGB-M&atrixkorrektur"),
    ITEM(CM_MACRO_OIII, "&O-III Aufbereitung"),
    ITEM(CM_MACRO_BACKGROUNDTINT, "H&intergrund-Färbung"),
    ITEM(CM_MACRO_FLATCOMBINE, "Flat-Kombinatio&n"),
    SEP,
    ITEM(CM_MACRO_CHOOSEFILE, "&Makro-Datei auswählen"),
    MACRO_OPTIONS,
};
// Keeps the common tools, Starnet, the choice of a macro file and the options; the analysis and
// correction macros are left to the full menu.
const MenuEntry kMacroReduced[] = {
    MACRO_HEAD,
    ITEM(CM_MACRO_STARNET, "Starnet&++ ausführen"),
    SEP,
    ITEM(CM_MACRO_CHOOSEFILE, "&Makro-Datei auswählen"),
    MACRO_OPTIONS,
};

// The hints +, - and # stand for typed characters, which ImageWindowKeyCommand handles ahead of
// its table, whereas R, G and B are key rows without modifiers. The command for all channels has
// no key. The first four items are repeated in kContext.
const MenuEntry kView[] = {
    ITEM(CM_ZOOMESCAPE, "Bild in &Normalgröße darstellen\tEsc"),
    ITEM(CM_ZOOMIN, "Bild &vergrößern\t +"),
    ITEM(CM_ZOOMOUT, "Bild ver&kleinern\t -"),
    ITEM(CM_FITTOFRAME, "Bildgröße an &Rahmenfenster anpassen\t#"),
    SEP,
    ITEM(CM_ZOOMTOWINDOW, "Bild auf Fenstergröße &zoomen\tStrg+Z"),
    ITEM(CM_FOLLOWIMAGE, "&Fenstergröße an Bild anpassen\tStrg+F"),
    SEP,
    ITEM(CM_CHANNEL_ALL, "&Alle (RGB)"),
    ITEM(CM_CHANNEL_RED, "&Rot\tR"),
    ITEM(CM_CHANNEL_GREEN, "&Grün\tG"),
    ITEM(CM_CHANNEL_BLUE, "&Blau\tB"),
};

// The top level may hold popups alone: BuildImageWindowMenu does not look at the kind and makes a
// menu of every entry. An ITEM placed here would come out as an empty menu that sends nothing.
const MenuEntry kFullMenuBar[] = {
    POPUP("&Datei  ", kFileFull),
    POPUP("&Bearbeiten  ", kEditFull),
    POPUP("&Nachbearbeitung", kPostProcessing),
    POPUP("&Capture  ", kCapture),
    POPUP("&Makro  ", kMacroFull),
    POPUP("&Ansicht           ", kView),
};
// Five popups instead of six, as the capture menu is missing; post-processing and view share their
// tables with the full bar.
const MenuEntry kReducedMenuBar[] = {
    POPUP("&Datei  ", kFileReduced),
    POPUP("&Bearbeiten  ", kEditReduced),
    POPUP("&Nachbearbeitung", kPostProcessing),
    POPUP("&Makro  ", kMacroReduced),
    POPUP("&Ansicht           ", kView),
};

// The view's context menu: zoom, information, the copy, paste and section
// popups and the settings.
const MenuEntry kContext[] = {
    ITEM(CM_ZOOMESCAPE, "Bild in &Normalgröße darstellen\tEsc"),
    ITEM(CM_ZOOMIN, "Bild &vergrößern\t +"),
    ITEM(CM_ZOOMOUT, "Bild ver&kleinern\t -"),
    ITEM(CM_FITTOFRAME, "Bildgröße an &Rahmenfenster anpassen\t#"),
    SEP,
    ITEM(CM_IMAGEINFO, "Bild-Info anzeigen\ti"),
    ITEM(CM_PIXELINFOCOPY, "&Pixel-Info kopieren"),
    ITEM(CM_DESCRIPTION, "Bes&chreibung bearbeiten"),
    SEP,
    POPUP("&Kopieren\tAlt-K", kCopyReduced),
    POPUP("Einf&ügen\t(Strg+V)", kPaste),
    POPUP("Bilda&usschnitte\tAlt-A", kSections),
    SEP,
    ITEM(CM_SETTINGSDIALOG, "&Einstellungen: Format + Vorschau\tStrg+E"),
};

// Ties a menu id to its table and the length of it, which a bare pointer would no longer tell.
struct PopupMenu {
    int id;
    const MenuEntry* entries;
    std::size_t count;
};

// Like POPUP, this takes the size from the array itself, so the tables must stand above.
#define POPUP_MENU(id, table) {id, table, std::size(table)}
// The key menus do not depend on the menu bar in use: copying gets its full table and the list the
// one with export and import. An id that is not entered here makes BuildImageWindowPopup return
// null.
const PopupMenu kPopupMenus[] = {
    POPUP_MENU(kContextMenu, kContext),
    POPUP_MENU(kDarkKeyMenu, kDarkKeys),
    POPUP_MENU(kFlatKeyMenu, kFlatKeys),
    POPUP_MENU(kBadPixelKeyMenu, kBadPixels),
    POPUP_MENU(kSectionKeyMenu, kSections),
    POPUP_MENU(kCopyKeyMenu, kCopyFull),
    POPUP_MENU(kListKeyMenu, kListReduced),
};

// Appends to the menu and leaves what is already in it. The recursion goes as deep as the tables
// do, for example from kCalibration to kDark and on to kDarkDebayer, and ends because the tables
// form no cycle. The target is handed down unchanged, so nested items reach the same window.
void AddEntries(QMenu* menu, const MenuEntry* entries, std::size_t count, PWindow* target)
{
    for (std::size_t i = 0; i < count; ++i) {
        const MenuEntry& e = entries[i];
        switch (e.kind) {
        case Kind::Item: {
            QAction* a = AddCommandItem(menu, e.id, e.text, target);
            // Sets a status tip when there is both a text and an action; a command without a hint
            // is a normal case and keeps its item.
            if (const char* hint = ImageCommandHint(e.id); hint && a)
                a->setStatusTip(QString::fromUtf8(hint));
            break;
        }
        case Kind::Sep: menu->addSeparator(); break;
        case Kind::Popup: {
            // The new popup belongs to the menu it is added to and goes away with it, so nothing
            // has to be deleted here.
            QMenu* popup = menu->addMenu(ToQ(e.text));
            // A popup sends no command itself, so its id is kept as data of its menu action. An id
            // of 0 means none and is not stored, which leaves the data empty rather than 0.
            if (e.id != 0)
                popup->menuAction()->setData(e.id);
            AddEntries(popup, e.items, e.count, target);
            break;
        }
        }
    }
}

} // namespace

// Fills the bar with the full or the reduced menus and returns true. It appends and does not
// clear, so a caller that switches between the two has to empty the bar first, or both sets would
// stand side by side.
bool BuildImageWindowMenu(int menuId, QMenuBar* bar, PWindow* target)
{
    const MenuEntry* entries = nullptr;
    std::size_t count = 0;
    if (menuId == kFullMenu) {
        entries = kFullMenuBar;
        count = std::size(kFullMenuBar);
    } else if (menuId == kReducedMenu) {
        entries = kReducedMenuBar;
        count = std::size(kReducedMenuBar);
    } else {
        // An unknown id leaves before anything is added, so the bar is unchanged.
        return false;
    }
    // The top level is built here and not by AddEntries, because that one works on a QMenu and
    // this is a QMenuBar. An id given to a top entry through POPUP_ID would not be stored.
    for (std::size_t i = 0; i < count; ++i) {
        QMenu* popup = bar->addMenu(ToQ(entries[i].text));
        AddEntries(popup, entries[i].items, entries[i].count, target);
    }
    return true;
}

// Makes a new menu on every call, so changes made to one do not carry over to the next. The parent
// deletes it in the end; a caller that passes a null parent, or does not want menus to pile up
// until then, has to delete it after use.
QMenu* BuildImageWindowPopup(int menuId, QWidget* parent, PWindow* target)
{
    // The menu is created after the id has matched, so an unknown id allocates nothing.
    for (const PopupMenu& m : kPopupMenus) {
        if (m.id == menuId) {
            auto* menu = new QMenu(parent);
            AddEntries(menu, m.entries, m.count, target);
            return menu;
        }
    }
    // Callers have to test for this null before they show the menu.
    return nullptr;
}
