// Exception classes and the German texts of the array error codes.
#include "base/Errors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/TextEncoding.h"

namespace {

const char* const kArryErrorTexts[] = {
    "Unbekannter Fehler",
    "Ungültiger Array-Index",
    "Ungültige Array-Dimension",
    "Nicht genügend Speicher",
    "Unzulässige Arraygröße",
    "Ungleiche Arraygrößen",
    "Operation nicht zulässig für 1D-Arrays",
    "Operation nur für 1D-Arrays zulässig",
    "Operation für Datentyp nicht möglich",
    "Ungleiche Datentypen",
    "Arrayformen sind nicht kompatibel",
    "Print-Funktion nicht initialisiert",
};

}  // namespace

const char* ArryErrorText(ArryErrorCode code)
{
    int i = static_cast<int>(code);
    if (i < 0 || i >= int(sizeof kArryErrorTexts / sizeof kArryErrorTexts[0]))
        i = 0;
    return kArryErrorTexts[i];
}

AnyError::AnyError(const char* text)
{
    SetMessage(text);
}

void AnyError::SetMessage(const char* text)
{
    // A German text of 255 characters has more than 255 bytes in UTF-8; the
    // limit is the characters the program allows, not the bytes.
    const std::string fitted = FitStoredText(text ? text : "", kMessageChars);
    const size_t n = std::min(fitted.size(), static_cast<size_t>(kMessageSize - 1));
    std::memcpy(message_, fitted.data(), n);
    message_[n] = '\0';
}

ArryError::ArryError(ArryErrorCode code, const Arry* array, int32_t value)
    : AnyError(ArryErrorText(code)), value_(value), array_(array)
{
    code_ = static_cast<int32_t>(code);
}

ArryError::ArryError(ArryErrorCode code, int32_t value) : ArryError(code, nullptr, value) {}
