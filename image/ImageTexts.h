// German texts that the image readers, the DIB conversions and the image file
// iterator share.
#pragma once

inline constexpr const char* kImageOutOfMemory = "Nicht ausreichend Speicher verfügbar!";
// Set when opening starts, kept when no reader takes the file.
inline constexpr const char* kImageFileNotOpened = "Die Bild-Datei konnte nicht geöffnet werden!";
// A bitmap or camera file that cannot be read.
inline constexpr const char* kImageDecodeFailed = "Die Bilddatei konnte nicht geöffnet werden!";
