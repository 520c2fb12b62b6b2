// The status hints of the image window's commands (see ImageWindowHints.h).
#include "imagewin/ImageWindowHints.h"

#include "imagewin/DistortionController.h"
#include "imagewin/ImageWindowCommands.h"

namespace {

// Looks up the German status text for a menu command of the image window. ImageCommandHint
// searches the table and hands ids it does not find to DistortionCommandHint, so a null result
// means that neither has a text. AddEntries in ImageWindowMenus.cpp asks for it once per menu item
// and sets the text as the item's status tip.
struct ImageHint {
    int id;
    const char* text;
};

// The order of the rows is free, as the search compares ids one by one. The texts hold umlauts and
// are read as UTF-8 by the menu code, so this source has to stay in that encoding.
const ImageHint kImageHints[] = {
    {CM_SAVEPROCESSINGAS, "Aktuelle Bildbearbeitung unter einem neuen Namen speichern"},
    {CM_SAVEIMAGEAS, "Bearbeitetes Bild als Bilddatei speichern"},
    {CM_SAVEIMAGEWEIGHTS, "Bearbeitetes Bild als (16-Bit) Bilddatei mit Gewichtung im Alpha-Kanal speichern"},
    {CM_SAVEIMAGEBAYER, "Bearbeitetes Bild als Bayer-Bilddatei speichern"},
    {CM_IMAGECONTEXTHELP, "Hilfefunktion für das momentan aktive Fenster starten"},
    {CM_BADPIXLOAD, "Badpixel-Datei für die Korrektur defekter Pixel auswählen"},
    {CM_STACK, "Bilder aufaddieren (stacken) wie zuletzt ausgerichtet"},
    {CM_CONVERT, "Bilder vorverabeiten, konvertieren und speichern"},
    {CM_FLATTEN, "Ungleichmäßige Ausleuchtung durch einen Polynom-Fit korrigieren"},
    {CM_SUBTRACTBACKGROUND, "Polynom an Bild anpassen und als Untergrund subtrahieren"},
    {CM_REFLEXCOMPUTE, "Reflex-Korrektur für das aktuelle Bild als Dark berechnen"},
    {CM_PEAKREFLEX, "Reflex für helle Sterne als Gauss-Peaks interpolieren und via Dark korrigieren"},
    {CM_ANTIBLOOMING, "Zu starke oder schwache Antiblooming-Korrektur (dunkle Streifen) nachbessern"},
    {CM_ANTIBLOOMINGONE, "Einzelnen (Anti-)Blooming-Streifen korrigieren"},
    {CM_BAYERARTEFACTS, "Artefakte von Bildadditionen ohne Bayerinterpolation korrigieren"},
    {CM_SCATTER, "Korrektur der Lichtstreuung für das aktuelle Bild als Dark berechnen"},
    {CM_HALOS, "Streukegel um helle Sterne für Gauss-Peaks interpolieren und via Dark korrigieren"},
    {18421, "Daten als Graustufen-Werte mit 8.8 Bit Auflösung (Wertebereich 0 - 255.996) interpretieren"},
    {18422, "Daten als RGB-Werte mit 8 Bit Farbtiefe interpretieren"},
    {18423, "Daten als RGB-Werte mit 16 Bit Farbtiefe interpretieren"},
    {18424, "Bayer-Muster 2: Start mit Grün, Blau (2. Zeile Rot, Grün)"},
    {18425, "Bayer-Muster 1: Start mit Blau, Grün (2. Zeile Grün, Rot)"},
    {18426, "Bayer-Muster 3: Start mit Rot, Grün  (2. Zeile Grün, Blau)"},
    {18427, "Bayer-Muster 4: Start mit Grün, Rot  (2. Zeile Blau, Grün)"},
    {18488, "Die Makrodatei 'Farbexport' ausführen, um eine Farbebene ungepackt in einen Datensatz zu exportieren"},
};

} // namespace

// The first row with the id wins. The pointer refers to a string literal when the text comes from
// this table, so the caller must not free it.
const char* ImageCommandHint(int id)
{
    for (const ImageHint& h : kImageHints)
        if (h.id == id)
            return h.text;
    return DistortionCommandHint(id);
}
