// Edition message boxes (see ProductBoxes.h).
#include "app/ProductBoxes.h"

#include "settings/Edition.h"
#include "ui/MessageBoxes.h"

namespace {
// The shown text: the rewritten copy when the text names the parent product.
struct Rewritten {
    // c_str hands out what result holds, so the object must outlive the box call; the functions
    // below keep it in a local variable for that reason.
    explicit Rewritten(const char* text) { ReplaceParentName(text, result); }
    const char* c_str() const { return result.text; }
    ParentNameResult result;
};
} // namespace

void ShowProductError(QWidget* owner, const char* text)
{
    Rewritten t(text);
    ErrorBox(owner, t.c_str());
}

int ShowProductErrorCaption(QWidget* owner, const char* text, const char* caption)
{
    // Text and caption each get their own object, so one rewritten string cannot overwrite the
    // other.
    Rewritten t(text), c(caption);
    return ErrorBoxCaption(owner, t.c_str(), c.c_str());
}

int AskProduct(QWidget* owner, const char* text, const char* caption, unsigned style)
{
    Rewritten t(text), c(caption);
    return MessageBoxPadded(owner, t.c_str(), c.c_str(), style);
}

void ShowOpticsUnavailable(QWidget* owner)
{
    ShowProductError(owner, GetOpticsUnavailableText());
}

void ReportSetCreationError(QWidget* owner, const char* text)
{
    // Both strings reach the box as written, without the Rewritten step that the functions above
    // use.
    ErrorBoxCaption(owner, text ? text : "Nicht ausreichend Speicher verfügbar!",
                    "Fehler bei der Erzeugung eines Datensatzes:");
}
