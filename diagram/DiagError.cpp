// The diagram's error record: severity rule and texts.
#include "diagram/DiagError.h"

#include <iterator>

namespace {

// The order must match DiagAction, whose values ActionName uses as indices into this table.
constexpr const char* kActions[] = {
    "Zeichnen der Achse",
    "Zeichnen von Kurve",
    "Berechnen der Achse",
    "Vorbereiten der Ausgabe",
    "Nicht genug Speicher, um neue Kurven zu erzeugen!",
    "Zugriff auf Kurve",
};

// The first n characters of a UTF-8 text (continuation bytes do not count).
std::string CutToCharacters(const std::string& text, size_t n)
{
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes fail the first test and so never raise chars. The cut falls on the
        // lead byte of character n + 1: with n = 2, "aäb" is cut at i = 3, which leaves "aä" whole
        // in 3 bytes.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && chars++ == n)
            return text.substr(0, i);
    }
    return text;
}

}  // namespace

const char* DiagError::ActionName(int32_t action)
{
    if (action < 0 || action >= static_cast<int32_t>(std::size(kActions)))
        return "";
    return kActions[action];
}

void DiagError::Set(int32_t code, int32_t severity, int32_t action, int32_t number, const char* message,
                    int32_t value)
{
    // Equal severity is rejected too, so the first error of a level stays, and severity 0 is never
    // stored.
    if (severity <= severity_)
        return;
    value_ = value;
    code_ = code;
    severity_ = severity;
    if (!message) {
        text_ = ActionName(action);
        return;
    }
    // The number is widened before adding 1, so the largest int32_t cannot overflow. Message
    // "Fehler", DA_DrawCurve and number 2 give "Fehler beim Zeichnen von Kurve 3".
    text_ = std::string(message) + " beim " + ActionName(action) + " " +
            std::to_string(static_cast<int64_t>(number) + 1);
}

void DiagError::SetText(int32_t code, int32_t severity, const char* message, int32_t value)
{
    if (severity <= severity_)
        return;
    value_ = value;
    code_ = code;
    severity_ = severity;
    text_ = message ? message : "";
}

void DiagError::Merge(const DiagError& other)
{
    if (other.severity_ <= severity_)
        return;
    text_ = other.text_;
    severity_ = other.severity_;
    value_ = other.value_;
    code_ = other.code_;
}

std::string DiagError::GetText() const
{
    // Only this copy is shortened; Text() still returns the full text.
    return CutToCharacters(text_, 79);
}

void DiagError::Clear()
{
    text_.clear();
    severity_ = 0;
}
