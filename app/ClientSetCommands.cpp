// ClientSetCommandHost: the data-set commands' questions as dialogs and boxes.
#include "app/ClientSetCommands.h"

#include "app/ClientFeaturePorts.h"
#include "app/ProductBoxes.h"
#include "platform/WinDefs.h"
#include "ui/InputDialogs.h"
#include "ui/MeanFilterDialog.h"
#include "ui/MessageBoxes.h"

bool ClientSetCommandHost::AskNumber(const char* caption, const char* prompt, double& value, double lo, double hi)
{
    // The dialog edits a copy, so a cancelled one leaves the caller's value as it was: with 2.5
    // passed in and 7 typed, Cancel still leaves 2.5.
    double v = value;
    if (DblInputDialog(caption, prompt, &v, lo, hi, 0, &window_).Execute() != IDOK)
        return false;
    value = v;
    return true;
}

bool ClientSetCommandHost::AskCount(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                                    int helpTopic)
{
    // A copy again, for the same reason as in AskNumber: the count changes only on OK.
    int32_t v = value;
    if (IntInputDialog(caption, prompt, &v, lo, hi, helpTopic, &window_).Execute() != IDOK)
        return false;
    value = v;
    return true;
}

bool ClientSetCommandHost::AskMeanFilter(const char* caption, SmoothingParams& params, int32_t n, bool grid)
{
    // The leading :: is needed. Without it the name would find this member function, which takes
    // four arguments and not five, and the call would not compile.
    return ::AskMeanFilter(&window_, caption, params, n, grid);
}

bool ClientSetCommandHost::AskYesNo(const char* text, const char* caption)
{
    // Only IDYES counts as consent; whatever else the box returns is a no.
    return MessageBoxPadded(&window_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

SetAnswer ClientSetCommandHost::AskYesNoCancel(const char* text, const char* caption)
{
    const int answer = MessageBoxPadded(&window_, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION);
    // Anything other than yes or no becomes Cancel, so a box that ends without a clear answer does
    // not pass for a No, which may let a command go on.
    return answer == IDYES ? SetAnswer::Yes : answer == IDNO ? SetAnswer::No : SetAnswer::Cancel;
}

void ClientSetCommandHost::ShowError(const char* text)
{
    ShowProductError(&window_, text);
}

// As in AskMeanFilter, the call inside needs its leading :: to reach the free function instead of
// this member.
void ClientSetCommandHost::ReportSetCreationError(const char* text)
{
    ::ReportSetCreationError(&window_, text);
}

void ClientSetCommandHost::SetBusy(bool busy)
{
    notices_.SetBusy(busy);
}

void ClientSetCommandHost::AnnounceSetChange(int32_t set)
{
    // The notice goes through notices_, like the busy state, and not through the window that
    // carries the questions.
    notices_.AnnounceSetData(false, set);
}

SetCommandMemory& RememberedSetCommandValues()
{
    // The one object is made on the first call and lives until the program ends. Callers get a
    // reference, so what they write is there at the next call; a caller that copies the record
    // must write its changes back.
    static SetCommandMemory memory;
    return memory;
}

const char* SetCommandHint(int id)
{
    // The table and its texts have static lifetime, so a returned hint stays valid and must not be
    // freed. The texts are narrow literals with umlauts, so whoever shows them has to decode them
    // in the character set the program is compiled for.
    static const struct {
        int id;
        const char* hint;
    } kHints[] = {
        {7134, "Y-Werte nach X differenzieren"},
        {7135, "Differentiation umkehren"},
        {7136, "Y-Werte über X integrieren"},
        {7139, "Datensatz auf äquidistante Stützstellen umrechnen, Stützstellenzahl ändern"},
        {7140, "Datensatz auf äquidistante Stützstellen umrechnen, Stützstellenzahl ändern"},
        {7141, "Datensatz auf äquidistante Stützstellen umrechnen, Stützstellenzahl ändern"},
        {7149, "Reihenfolge der X- und Y-Werte umkehren (nur 2D und 3D-Listen)"},
        {7151, "Die Felder eines Datensatzes auf den aktuellen Aus- und Querschnitt reduzieren"},
        {7152, "3D-Grid Z(x,y) Reihe für Reihe in eine Koordinatenliste (X, Y, Z) umformen"},
        {7153, "3D-Grid Z(x,y) Spalte für Spalte in eine Koordinatenliste (X, Y, Z) umformen"},
        {7154, "Koordinatenliste (X, Y, Z) in einem 3D-Grid Z(x,y) anordnen, Lücken zulassen"},
        {7156, "Koordinatenliste (X, Y, Z) umrechnen auf ein lückenloses 3D-Grid Z(x,y)"},
        {7157, "Ebene Dreiecksvermaschung einer 2D- oder 3D-Koordinatenliste oder einer 3D-Fläche durchführen"},
        {7412, "Analytische Operationen mit mehreren Datensätzen"},
        {7413, "Datensätze mit nicht zusammenpassenden Stützstellen verrechnen"},
        {7414, "Datensätze 2 und 3 bei den Stützstellen von D2 addieren, Ergebnis nach D1"},
        {7415, "D2 von D3 bei den Stützstellen von D2 subtrahieren, Ergebnis nach D1"},
        {7416, "D1 = D2 * D3 bei den Stützstellen von D2"},
        {7417, "D1 = D2 / D3 bei den Stützstellen von D2"},
        {7418, "Datensätze mit nicht zusammenpassenden Stützstellen extrapolierend verrechnen"},
        {7419, "Datensätze 2 und 3 bei den Stützstellen von D2 addieren, Ergebnis nach D1"},
        {7420, "D2 von D3 bei den Stützstellen von D2 subtrahieren, Ergebnis nach D1"},
        {7421, "D1 = D2 * D3 bei den Stützstellen von D2"},
        {7422, "D1 = D2 / D3 bei den Stützstellen von D2"},
        {7423, "Faltungsintegral von D2 und  D3 berechnen, Ergebnis nach D1"},
        {7424, "D2 mit Antwortfunktion D3 entfalten, Ergebnis nach D1"},
        {7425, "Reelle Fouriertransformation von D2, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
        {7426, "Inverse reelle Fouriertransformation von Y2+iY3 nach D2"},
        {7427, "Fouriertransformation von Y2 + iY3, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
        {7428, "Fourier-Rücktransformation von Y2 + iY3, Betrag, Real- und Imaginärteil nach D1,D2,D3"},
    };
    // The search is linear and takes the first match, so rows need no order, but an id entered
    // twice would never show its second text. Commands that share a text still need a row each, as
    // 7139 to 7141 have; 7137 has no row and falls through to null.
    for (const auto& h : kHints)
        if (h.id == id)
            return h.hint;
    return nullptr;
}
