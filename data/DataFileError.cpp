// German texts of the data-file error codes and the two formatted error texts
// that share one static buffer.
#include "data/DataFileError.h"

#include <cerrno>
#include <cstdio>

#include "base/Errors.h"
#include "base/TextFuncs.h"

namespace {

// Turns the result codes of the file layer into German texts for the user. Success maps to null,
// so callers can test the returned pointer directly; a few run-time error numbers are matched
// first and the layer's own codes then index this table. Its order must therefore follow the enum
// DataFileError. The formatted messages share one static buffer, so a caller must use or copy such
// a text before the next one is made.
const char* const kCodeTexts[] = {
    "Diskette/Platte voll",
    "Keine Datei zum Lesen geöffnet",
    "Überlauf des Dateikopfes",
    "Ungültiger Kommentar-Index",
    "Keine Datei zum Schreiben geöffnet",
    "Unerwartet Dateiende erreicht",
    "Zieldatei existiert schon",
    "Datei ist kein ASYST Data File",
    "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)",
    "Datentyp nicht bekannt",
    "Datentyp nicht kompatibel",
    "Konvertierung komplex nach reell nicht möglich",
    "Dateiformat nicht bekannt",
    "Array-Dimensionszahl zu groß",
    "Array zu groß",
    "Maximale Stringlänge überschritten",
    "Diagrammformat nicht bekannt",
    "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)",
    "Kurvenformat nicht bekannt",
    "Keine Daten gefunden",
    "Plotformat nicht bekannt",
    "Nicht genug Speicherplatz für weitere Kurven",
    "Referenzdatenformat nicht bekannt",
    "Das Array besitzt keine Daten",
    "Zu viele Datenwerte gefunden",
    "Zu wenige Datenwerte gefunden",
    "Komprimierung der Daten fehlgeschlagen",
    "Entpacken der Daten nicht möglich",
};

char g_messageBuffer[AnyError::kMessageSize];

}  // namespace

const char* DataFileErrorText(int32_t code)
{
    switch (code) {
    case 0:
        return nullptr;
    case ENOENT:
        return "Pfad/Datei nicht gefunden";
    case EBADF:
        return "Ungültiges Datei-Handle";
    case EACCES:
        return "Zugriff nicht gestattet";
    case EMFILE:
        return "Zu viele Dateien offen";
    default:
        break;
    }
    // Code 17225 gives index 5, the text for an unexpected end of file. A code added after
    // DFE_InflateFailed needs its text at the end of the table and a new upper bound here.
    if (code >= DFE_DiskFull && code <= DFE_InflateFailed)
        return kCodeTexts[code - DFE_DiskFull];
    return "Unbekannter Fehler";
}

const char* InternalFileErrorText(int32_t n)
{
    std::snprintf(g_messageBuffer, sizeof g_messageBuffer, "Interner Fehler %d bei einer Dateioperation", n);
    return g_messageBuffer;
}

const char* ExceptionFileMessage(const AnyError& error)
{
    // The copy lets the text outlive the exception object it came from.
    StrCopyBounded(g_messageBuffer, error.Message(), sizeof g_messageBuffer);
    return g_messageBuffer;
}
