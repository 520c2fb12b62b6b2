// Error codes of the data-file layer and their German texts. The layer never
// throws: operations return a code (0 = success), a run-time error number, or
// the text of either (null = success).
#pragma once

#include <cstdint>

class AnyError;

enum DataFileError : int32_t {
    DFE_DiskFull = 17220,            // "Diskette/Platte voll"
    DFE_NotOpenForRead = 17221,      // "Keine Datei zum Lesen geöffnet"
    DFE_HeaderOverflow = 17222,      // "Überlauf des Dateikopfes"
    DFE_BadCommentIndex = 17223,
    DFE_NotOpenForWrite = 17224,     // "Keine Datei zum Schreiben geöffnet"
    DFE_UnexpectedEof = 17225,       // "Unerwartet Dateiende erreicht"
    DFE_TargetExists = 17226,        // "Zieldatei existiert schon"
    DFE_NotAsyst = 17227,
    DFE_UnknownObject = 17228,
    DFE_UnknownDataType = 17229,
    DFE_IncompatibleType = 17230,
    DFE_ComplexToReal = 17231,
    DFE_UnknownFileFormat = 17232,   // "Dateiformat nicht bekannt"
    DFE_TooManyDimensions = 17233,
    DFE_ArrayTooLarge = 17234,
    DFE_StringTooLong = 17235,       // "Maximale Stringlänge überschritten"
    DFE_UnknownDiagram = 17236,
    DFE_BadObjectSize = 17237,
    DFE_UnknownCurve = 17238,
    DFE_NoData = 17239,
    DFE_UnknownPlot = 17240,
    DFE_NoRoomForCurves = 17241,
    DFE_UnknownReference = 17242,
    DFE_ArrayHasNoData = 17243,
    DFE_TooManyValues = 17244,
    DFE_TooFewValues = 17245,
    DFE_CompressFailed = 17246,
    DFE_InflateFailed = 17247,       // "Entpacken der Daten nicht möglich"
};

// Text of a data-file code or run-time error number; null for 0,
// "Unbekannter Fehler" for every code without a text of its own.
const char* DataFileErrorText(int32_t code);

// "Interner Fehler %d bei einer Dateioperation" with n, in a static buffer
// shared with ExceptionFileMessage (the next call overwrites it).
const char* InternalFileErrorText(int32_t n);

// The whole message of a caught program error (at most 79 characters), in
// the same static buffer.
const char* ExceptionFileMessage(const AnyError& error);
