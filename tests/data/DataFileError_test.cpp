/*
 * Pins the German texts that file operations return for their error codes, and the shared buffer
 * behind texts that are put together at run time. Fixed texts are looked up by code, with a common
 * fallback for unknown codes and null for 0. Internal errors and exception messages are formatted
 * into one buffer instead, so such a text is valid only until the next one is made.
 */
#include "data/DataFileError.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"

namespace ORV_UNITY_ID {

TEST(DataFileErrorText, GivesEveryCodeItsGermanText)
{
    // The codes 17220 to 17247 are covered without a gap, and 17219 and 17248 check both edges of
    // that range. Codes outside the known ones, such as -1 and 28, get the fallback text and not
    // null.
    const struct {
        int32_t code;
        const char* text;
    } table[] = {
        {2, "Pfad/Datei nicht gefunden"},
        {9, "Ungültiges Datei-Handle"},
        {13, "Zugriff nicht gestattet"},
        {24, "Zu viele Dateien offen"},
        {17220, "Diskette/Platte voll"},
        {17221, "Keine Datei zum Lesen geöffnet"},
        {17222, "Überlauf des Dateikopfes"},
        {17223, "Ungültiger Kommentar-Index"},
        {17224, "Keine Datei zum Schreiben geöffnet"},
        {17225, "Unerwartet Dateiende erreicht"},
        {17226, "Zieldatei existiert schon"},
        {17227, "Datei ist kein ASYST Data File"},
        {17228, "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)"},
        {17229, "Datentyp nicht bekannt"},
        {17230, "Datentyp nicht kompatibel"},
        {17231, "Konvertierung komplex nach reell nicht möglich"},
        {17232, "Dateiformat nicht bekannt"},
        {17233, "Array-Dimensionszahl zu groß"},
        {17234, "Array zu groß"},
        {17235, "Maximale Stringlänge überschritten"},
        {17236, "Diagrammformat nicht bekannt"},
        {17237, "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)"},
        {17238, "Kurvenformat nicht bekannt"},
        {17239, "Keine Daten gefunden"},
        {17240, "Plotformat nicht bekannt"},
        {17241, "Nicht genug Speicherplatz für weitere Kurven"},
        {17242, "Referenzdatenformat nicht bekannt"},
        {17243, "Das Array besitzt keine Daten"},
        {17244, "Zu viele Datenwerte gefunden"},
        {17245, "Zu wenige Datenwerte gefunden"},
        {17246, "Komprimierung der Daten fehlgeschlagen"},
        {17247, "Entpacken der Daten nicht möglich"},
        {17219, "Unbekannter Fehler"},
        {17248, "Unbekannter Fehler"},
        {-1, "Unbekannter Fehler"},
        {28, "Unbekannter Fehler"},
    };
    for (const auto& row : table)
        EXPECT_STREQ(DataFileErrorText(row.code), row.text) << row.code;
    // Zero means no error and gives null, so callers can test the returned pointer alone.
    EXPECT_EQ(DataFileErrorText(0), nullptr);
}

TEST(DataFileErrorText, FormattedTextsShareOneBoundedBuffer)
{
    const char* internal = InternalFileErrorText(1);
    // This text has to be checked before the next call, which writes over it: afterwards internal
    // points to "Singuläre Matrix".
    EXPECT_STREQ(internal, "Interner Fehler 1 bei einer Dateioperation");
    AnyError error("Singuläre Matrix");
    const char* message = ExceptionFileMessage(error);
    EXPECT_EQ(message, internal);
    EXPECT_STREQ(message, "Singuläre Matrix");
    // 79 characters of German text keep their end.
    const char full[] = "Handles können andere Variablentypen nur mit Set() bzs. DS() zugewiesen werden!";
    // The umlaut takes two bytes in UTF-8, so the 79 characters need 80 bytes plus the terminator.
    // A buffer sized by characters would cut the exclamation mark.
    EXPECT_STREQ(ExceptionFileMessage(AnyError(full)), full);
}

}  // namespace ORV_UNITY_ID
