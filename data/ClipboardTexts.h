// The messages of the clipboard operations.
#pragma once

#include <cstdint>

// German message texts for the clipboard operations. The transfer code reports a failure as a
// pointer to one of these constants and success as null, so a result is tested as a pointer and
// must not be freed.
inline constexpr const char* kClipBusyText =
    "Die Zwischenablage wird momentan von einer anderen Applikation blockiert!";
inline constexpr const char* kClipSetFailedText = "Die Daten können nicht in die Zwischenablage kopiert werden!";
inline constexpr const char* kClipNoFormatText = "Die Zwischenablage enthält kein geeignetes Datenformat!";
inline constexpr const char* kClipAccessFailedText =
    "Der Zugriff auf die Daten der Zwischenablage ist fehlgeschlagen!";
inline constexpr const char* kClipNoDataText = "Die Zwischenablage enthält keine geeigneten Daten!";
inline constexpr const char* kClipErrorText = "Fehler beim Zugriff auf die Zwischenablage!";
inline constexpr const char* kClipNoArraysText = "Das Objekt in der Zwischenablage enthält keine Datenfelder!";
inline constexpr const char* kClipConvertText =
    "Die Konvertierung eines Datensatzes in den gewünschten Typ ist noch nicht implementiert!";
inline constexpr const char* kClipCannotCopyText = "Dieser Objekttyp kann nicht in die Zwischenablage kopiert werden!";

// The busy text when flag is 0, else null.
inline const char* ClipboardBusyText(uint8_t flag)
{
    // Written so that the result can be returned directly as error-or-null: 0 gives the text, and
    // any other value, such as 1, gives null.
    return flag == 0 ? kClipBusyText : nullptr;
}
