// The curve commands between curves and data sets, the editors' rules and
// the styles of all curves (see CurveCommands.h).
#include "plot/CurveCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "base/Arry.h"
#include "data/ColorPalette.h"
#include "data/CurveLayoutX.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "diagram/RichText.h"

namespace {

// Shown when the host has no set port, when the port does not serve the request, or when a curve
// to be filled is missing.
constexpr const char* kTransferFailed = "Datentransfer nicht möglich!";

// The zero-based data set number of a curve. A null curve and one without data both give -1, so
// callers can pass GetCurve's result unchecked.
int32_t SetOf(const Curve* c)
{
    return c && c->Data() ? c->Data()->dataSetNumber : -1;
}

void Redraw(PlotWindow& w)
{
    w.DiagramChanged(nullptr);
}

// The format must hold exactly two %d. Only the numbered part is bound by the 160 bytes; the text
// is appended afterwards and may have any length.
std::string Prefixed(const char* format, int a, int b, const char* text)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf + std::string(text);
}

void ShowErrorOf(PlotWindow& w, const std::string& text)
{
    w.ShowError(text, "Fehler in " + w.BuildTitle(nullptr, true));
}

std::unique_ptr<Arry> Doubles(std::initializer_list<double> values)
{
    auto a = std::make_unique<Arry>();
    // The elements are made as doubles first, which is what allows the writes through a double
    // pointer below.
    a->Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    uint32_t i = 0;
    for (double v : values)
        *reinterpret_cast<double*>(a->Elem1D(i++)) = v;
    return a;
}

// The curve's free text 0 shows nothing: empty, or hidden groups only.
bool ShowsNothing(const std::string& text)
{
    return text.empty() || RichText::IsEmpty(text.c_str());
}

}  // namespace

CurveCommandSettings& CurveSettings()
{
    // One object for the whole program, so a change made through the reference, such as
    // AddBlankCurve moving blankX on, is seen by every later caller.
    static CurveCommandSettings settings;
    return settings;
}

// ---- curves and the data of sets

int32_t SequenceStartCode(const Diagram& d, const std::vector<int>& sorted)
{
    // Gives -4 only if every curve has a set and some neighbours do not follow each other by
    // exactly one. Sets 2, 3, 4 give -2; sets 2, 5, 6 give -4, as do 2, 2. One curve without a set
    // ends the loop and gives -2 whatever was found before.
    bool allSets = !sorted.empty();
    bool gap = false;
    for (size_t i = 0; i < sorted.size() && allSets; ++i) {
        const int32_t set = SetOf(d.GetCurve(sorted[i]));
        allSets = set >= 0;
        if (i > 0 && allSets && set != SetOf(d.GetCurve(sorted[i - 1])) + 1)
            gap = true;
    }
    return allSets && gap ? -4 : -2;
}

// Returns null on success, otherwise the message to show. Both checks come before the first
// change, so a refused set leaves the curve as it was.
const char* AttachSetData(Curve& c, const SetTransfer& r, bool reference)
{
    if (r.code < 0)
        return "Datensatz nicht verfügbar!";
    if (!(r.code & 0x700))
        return "Die Daten haben eine ungegeignete Form!";
    // z is handed on only if the code has a bit of 0x600; with 0x100 alone it is dropped even when
    // the answer carries one. The set number is written afterwards because it belongs to the data
    // the curve holds then.
    c.ReplaceData(r.x, r.y, (r.code & 0x600) ? r.z : nullptr, reference, false);
    if (reference && c.Data())
        c.Data()->dataSetNumber = r.index;
    if (!r.title.empty()) {
        c.SetLegendText(r.title, 3);
        // The title becomes text 0 only where nothing is visible, so a text already shown there
        // stays.
        if (ShowsNothing(c.textPlace.texts[0].text))
            c.SetTextString(0, "\\{" + r.title);
    }
    return nullptr;
}

// The first curve is read with a start code (-2 or -4), each further one with a number derived
// from the set just delivered. An error or a cancelled read stops the run; curves filled before it
// keep their new data.
void ReplaceByDataSets(PlotWindow& w, CurveHost& host, std::vector<int> curves, bool reference)
{
    Diagram* d = w.GetCurrentDiagram();
    if (!d || curves.empty() || !CloseCurveEditorList(host, d, curves))
        return;
    // SequenceStartCode compares neighbours in the list, and the sets are handed out in this
    // order, so the curves must be ascending.
    std::sort(curves.begin(), curves.end());
    // The sets the curves showed before, for the sequence rule.
    std::vector<int32_t> before;
    // Must be collected before the loop, since attaching a set by reference overwrites the number.
    for (int i : curves)
        before.push_back(SetOf(d->GetCurve(i)));
    int32_t code = SequenceStartCode(*d, curves);
    bool sequence = code == -4;
    for (size_t k = 0; k < curves.size(); ++k) {
        Curve* c = d->GetCurve(curves[k]);
        SetTransfer r;
        const char* error = nullptr;
        if (!c) {
            error = kTransferFailed;
        } else {
            // Keeps the old distances between the sets. If the curves showed 2, 5, 6 and the first
            // now gets 10, code is 11 here and becomes 11 + 5 - 2 - 1 = 13; the third then gets 14
            // + 6 - 5 - 1 = 14. Curves that shared a set, such as 2, 2, share the new one too: 11
            // + 0 - 1 = 10.
            if (sequence && k > 0) {
                if (before[k] < 0)
                    sequence = false;
                else
                    code += before[k] - before[k - 1] - 1;
            }
            WindowSetPort* sets = host.Sets();
            const bool served = sets && sets->ReadSet(code, nullptr, r);
            // A served answer of -1 is a cancel (DropSets reports it as such) and ends the command
            // without a message.
            if (served && r.code == -1)
                return;
            if (!served) {
                error = kTransferFailed;
            } else {
                // Only the answer for the first curve decides whether the distances are kept;
                // without kKeepSequence the sets simply follow each other.
                if (k == 0 && sequence)
                    sequence = (r.code & kKeepSequence) != 0;
                error = AttachSetData(*c, r, reference);
                if (!error)
                    Redraw(w);
            }
        }
        if (error) {
            // Without a set number in the answer the requested one is named. The negative start
            // codes are raised to 0, so the message then speaks of data set 1.
            const int set = r.index >= 0 ? r.index : std::max(code, 0);
            ShowErrorOf(w, Prefixed("Übernahme von Datensatz %d in Kurve %d: ", set + 1, curves[k] + 1, error));
            return;
        }
        code = r.index + 1;
        // In a 2D diagram a curve with a grid z does not move the number on, so the next curve
        // reads the same set again, unless the old distances are being kept.
        if (d->Type() == DT_2D && c->HasGridZ() && !sequence)
            code = r.index;
    }
}

// Reads the set each curve refers to once more and attaches it without reference, then cuts the
// tie to the set. It stops at the first failure; curves handled before that stay dereferenced.
void DereferenceCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves)
{
    Diagram* d = w.GetCurrentDiagram();
    if (!d || curves.empty() || !CloseCurveEditorList(host, d, curves))
        return;
    std::sort(curves.begin(), curves.end());
    for (int i : curves) {
        Curve* c = d->GetCurve(i);
        SetTransfer r;
        const char* error = nullptr;
        if (!c) {
            error = "Kurve nicht gefunden!";
        } else {
            WindowSetPort* sets = host.Sets();
            const bool served = sets && sets->ReadSet(SetOf(c), nullptr, r);
            if (served && r.code == -1)
                return;
            error = !served ? kTransferFailed : AttachSetData(*c, r, false);
            if (!error) {
                // From here on SetOf gives -1, so DataNotify no longer renumbers the curve and its
                // editor title names no set.
                c->Data()->dataSetNumber = -1;
                c->dataSet = nullptr;
                Redraw(w);
            }
        }
        if (error) {
            const int set = r.index >= 0 ? r.index : SetOf(c);
            ShowErrorOf(w, Prefixed("Übernahme von Datensatz %d in Kurve %d: ", set + 1, i + 1, error));
            return;
        }
    }
}

// Stores the curves in ascending order: the first with code -2, each next one in the set after the
// one just written. With moveOut the curve afterwards refers to the stored arrays instead of its
// own.
void ExportCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves, bool moveOut)
{
    Diagram* d = w.GetCurrentDiagram();
    if (!d || curves.empty())
        return;
    std::sort(curves.begin(), curves.end());
    int32_t code = -2;
    for (int i : curves) {
        Curve* c = d->GetCurve(i);
        SetTransfer r;
        const char* error = nullptr;
        if (!c || !c->Data()) {
            error = "Zugriff auf Kurvendaten nicht möglich!";
        } else {
            SetArrays arrays;
            // These come straight from the curve, so it has to keep its data until StoreArrays has
            // returned.
            arrays.x = c->GetArray(0);
            arrays.y = c->GetArray(1);
            arrays.z = c->GetArray(2);
            arrays.name = c->legend.text;
            WindowSetPort* sets = host.Sets();
            if (!sets || !sets->StoreArrays(code, arrays, r)) {
                error = kTransferFailed;
                code = -2;
            } else if (r.code == -1) {
                return;
            } else if (moveOut) {
                // If the editor refuses to close, the curve keeps its own data although the set
                // has been stored, and the export goes on with the next curve.
                if (CloseCurveEditors(host, d, i)) {
                    c->ReplaceData(r.x, r.y, r.z, true, true);
                    c->Data()->dataSetNumber = r.index;
                }
                Redraw(w);
            }
        }
        if (error) {
            ShowErrorOf(w, Prefixed("Übertragung von Kurve %d in Datensatz %d: ", i + 1, std::max(r.index, 0) + 1, error));
            return;
        }
        code = r.index + 1;
    }
}

// The target is chosen first and its editor closed before the source is asked for. Choosing the
// same curve twice changes nothing.
void ReplaceByCurve(PlotWindow& w, CurveHost& host, bool withExtra)
{
    Diagram* d = w.GetCurrentDiagram();
    if (!d)
        return;
    int target = -1;
    Curve* to = w.ChooseCurve(&target, "Kurve, deren Daten ersetzt werden sollen, aus&wählen:", nullptr);
    if (!to || !CloseCurveEditors(host, d, target))
        return;
    int source = -1;
    const Curve* from = w.ChooseCurve(&source, "Kurve, deren Daten kopiert werden sollen, aus&wählen:", nullptr);
    if (!from || !from->Data()) {
        ShowErrorOf(w, Prefixed("Übernahme der Daten von Kurve %d in Kurve %d: ", source + 1, target + 1, kTransferFailed));
        return;
    }
    if (from == to)
        return;
    // With withExtra the extra data goes along with the curve data; otherwise only the x, y and z
    // arrays are handed over.
    if (withExtra) {
        to->ShareDataOf(*from, false);
        to->CopyExtraData(*from, false);
    } else {
        Arry* a[3];
        from->GetArrays(a);
        to->ReplaceData(a[0], a[1], a[2], false, false);
    }
    Redraw(w);
}

// Numbers without a curve are skipped; the result tells whether at least one curve was exchanged.
// Nothing is redrawn here, that is left to the caller.
bool ExchangeCurvesXY(Diagram& d, const std::vector<int>& curves)
{
    bool any = false;
    for (auto it = curves.rbegin(); it != curves.rend(); ++it)
        if (Curve* c = d.GetCurve(*it)) {
            c->ExchangeXY(-1);
            any = true;
        }
    return any;
}

bool DeleteCurves(PlotWindow& w, CurveHost& host, std::vector<int> curves)
{
    Diagram* d = w.GetCurrentDiagram();
    if (!d || curves.empty() || !CloseCurveEditorList(host, d, curves))
        return false;
    // Recorded only after all editors have closed, so a refused deletion leaves no undo step. The
    // diagram is then fetched again rather than carried across the call.
    w.RecordUndo();
    d = w.GetCurrentDiagram();
    std::sort(curves.begin(), curves.end());
    // Runs from the highest number down, because a deletion moves the later curves up. For 1 and
    // 3, deleting 3 first leaves 1 in place; the other way round the old 3 would already be number
    // 2. For the same reason each number may be in the list only once.
    for (auto it = curves.rbegin(); it != curves.rend(); ++it) {
        if (!d->GetCurve(*it))
            continue;
        d->DeleteCurve(*it);
        w.UnmarkIf(d, DOK_Curve | DOK_Polynomial | DOK_CurveText | DOK_ColorRef, -1);
    }
    Redraw(w);
    return true;
}

// ---- curve editors

bool QueryCloseCurveEditors(CurveHost& host, Diagram& d)
{
    // Only asks and closes nothing; the first refusal ends the questions.
    for (Curve* c = d.FirstCurve(); c; c = c->next)
        if (host.HasEditor(*c) && !host.EditorMayClose(*c))
            return false;
    return true;
}

// False means solely that an editor refused. A missing diagram, a missing curve or a curve without
// an editor counts as closed. A negative number stands for all curves of the diagram.
bool CloseCurveEditors(CurveHost& host, Diagram* d, int curve)
{
    if (!d)
        return true;
    if (curve < 0) {
        // All editors are asked before the first is closed, so one refusal leaves all of them
        // open.
        if (!QueryCloseCurveEditors(host, *d))
            return false;
        CloseCurveEditorsNow(host, d, -1);
        return true;
    }
    Curve* c = d->GetCurve(curve);
    if (!c || !host.HasEditor(*c))
        return true;
    if (!host.EditorMayClose(*c))
        return false;
    host.CloseEditor(*c);
    return true;
}

// Asks and closes curve by curve. If a later editor refuses, the earlier ones are already closed,
// unlike the call with a negative number, which asks all of them first.
bool CloseCurveEditorList(CurveHost& host, Diagram* d, const std::vector<int>& curves)
{
    for (int i : curves)
        if (!CloseCurveEditors(host, d, i))
            return false;
    return true;
}

// Closes without asking, for callers such as DataNotify where the data has already changed and a
// refusal could not be honoured.
void CloseCurveEditorsNow(CurveHost& host, Diagram* d, int curve)
{
    if (!d)
        return;
    int i = 0;
    for (Curve* c = d->FirstCurve(); c; c = c->next, ++i)
        if ((curve < 0 || curve == i) && host.HasEditor(*c))
            host.CloseEditor(*c);
}

std::string CurveEditorTitle(const PlotWindow& w, const Diagram& d, int curve)
{
    char buf[64];
    // Both numbers are shown counting from one: curve 0 with set 4 gives ", Kurve 1 (DS 5)".
    const int set = SetOf(d.GetCurve(curve));
    if (set >= 0)
        std::snprintf(buf, sizeof buf, ", Kurve %d (DS %d)", curve + 1, set + 1);
    else
        std::snprintf(buf, sizeof buf, ", Kurve %d", curve + 1);
    return w.BuildTitle(nullptr, true) + buf;
}

// An open editor is brought forward before anything else is considered, so a curve gets no second
// one. A new editor opens only if the data needs no warning or the user answers Yes.
void EditCurveData(PlotWindow& w, CurveHost& host, Diagram& d, int curve)
{
    Curve* c = d.GetValidCurve(curve);
    if (!c) {
        w.ShowError(d.error.GetText(), w.BuildTitle(nullptr, true));
        return;
    }
    if (host.HasEditor(*c)) {
        host.FocusEditor(*c);
        return;
    }
    const CurveData* data = c->Data();
    const bool shared = data && data->IsShared();
    // Data shared with a set is edited in the set's own input, provided the port has input
    // windows; otherwise the curve editor opens after the warning below.
    if (shared && SetOf(c) >= 0) {
        WindowSetPort* sets = host.Sets();
        if (sets && sets->HasInputWindows()) {
            host.OpenSetInputLater(SetOf(c));
            return;
        }
    }
    const char* question = nullptr;
    // A curve without z can own all its arrays and still miss 7, so they are checked one by one,
    // and z counts only if it exists. The warning about foreign arrays takes precedence over the
    // one about a shared data object.
    if (data && data->OwnedBits() != 7 && (!data->OwnsArray(0) || !data->OwnsArray(1) ||
                                           (data->HasArray(2) && !data->OwnsArray(2))))
        question = "Achtung: Die Daten werden so referenziert, dass Änderungen auch in das Original eingehen!"
                   "\n\nTrotzdem bearbeiten?";
    else if (data && data->refCount > 1)
        question = "Achtung: Die Kurve wird referenziert, so dass Änderungen z.B. auch in Wiederherstellungs-Kopien "
                   "eingehen!\n\nTrotzdem bearbeiten?";
    if (question && w.Ask(question, w.BuildTitle(nullptr, true), false) != PlotAnswer::Yes)
        return;
    host.OpenEditor(*c, CurveEditorTitle(w, d, curve));
}

// Gives 0 when the data was taken, 2 when it also belongs to a set that the host is asked to show,
// and -3 when it was refused and the curve is unchanged.
int32_t TakeEditedData(PlotWindow& w, CurveHost& host, Curve& c, Arry* x, Arry* y, Arry* z)
{
    // An empty z counts as none, so clearing the z column turns the data into two dimensions.
    const int dim = z && z->GetElemCount() > 0 ? 3 : 2;
    const bool shared = c.Data() && c.Data()->IsShared();
    // Shared arrays must keep their dimension, since whatever else uses them relies on it.
    if (dim != c.form.dimension && shared)
        return -3;
    // With the same dimension the contents are swapped and the array objects stay. Everything that
    // points to them sees the new values, and DataNotify, which compares the pointers, still
    // recognises the curve.
    if (dim == c.form.dimension && c.Data()) {
        Arry* target[3];
        c.GetArrays(target);
        // Every copy is made before any array changes, so a failed copy
        // leaves the curve as it was.
        Arry copies[3];
        Arry* const sources[3] = {x, y, dim == 3 ? z : nullptr};
        for (int i = 0; i < 3; ++i)
            if (target[i] && sources[i])
                copies[i].InitCopy(*sources[i], sources[i]->ElemType(), 0);
        // A null source leaves its array untouched. The old values end up in the copies and are
        // freed with them.
        for (int i = 0; i < 3; ++i)
            if (target[i] && sources[i])
                target[i]->Swap(copies[i]);
    } else {
        c.ReplaceData(x, y, dim == 3 ? z : nullptr, false, false);
    }
    Redraw(w);
    if (shared && SetOf(&c) >= 0) {
        host.ShowSetLater(SetOf(&c));
        return 2;
    }
    return 0;
}

// ---- new curves and templates

Curve* AddBlankCurve(Diagram& d, int kind)
{
    // A reference into the shared settings: each blank curve starts 0.02 further right than the
    // one before, so they do not lie exactly on each other.
    double& t = CurveSettings().blankX;
    auto x = Doubles({t, t + 1});
    auto y = Doubles({0, 1});
    std::unique_ptr<Arry> z;
    // Two x and two y values need a 2 by 2 grid of z values.
    if (kind == 1) {
        z = std::make_unique<Arry>();
        const int32_t extents[2] = {2, 2};
        z->InitN(ArryElemType::Double, 2, extents);
        z->FillLinear(0, 1.0 / 3);
    }
    t += 0.02;
    // release() gives up the arrays here; nothing in this function frees them afterwards, even if
    // no curve comes back.
    Curve* c = d.AddCurve(x.release(), y.release(), z.release(), 0x7FFF, true, true);
    if (c && kind == 1 && d.Type() == DT_Contour)
        c->InitContour(0);
    return c;
}

// Each bit of rules moves one property of the template curve on, independently of the others: 5 (1
// + 4) changes colour and pattern only.
void ApplyTemplateRules(Diagram& d, uint16_t rules, const PageMapping* page)
{
    Curve* t = d.TemplateCurve();
    if (!t)
        return;
    if (rules & 1) {
        t->NextColor(1);
        // Has to follow NextColor, because the area colour is derived from the colour just chosen.
        t->SetAreaColor(2, ScaleColor(ColorOnPage(page, t->style.colorNumber), 0.625));
    }
    if (rules & 2)
        t->NextSymbol(0);
    if (rules & 4)
        t->NextPattern();
    if (rules & 8)
        t->NextDensity();
    if (rules & 16)
        t->NextWidth();
}

// The moves are applied one after another, so each pair counts in the order left by the one
// before, and the target number applies to the list without the detached curve. A pair whose curve
// does not exist is skipped, yet the result is still true.
bool ApplyCurveMoves(Diagram& d, const std::vector<std::pair<int32_t, int32_t>>& moves)
{
    if (moves.empty())
        return false;
    for (const auto& [from, to] : moves)
        if (Curve* c = d.DetachCurve(from))
            d.InsertCurve(c, to);
    return true;
}

std::vector<std::string> CurveOrderRows(const Diagram& d)
{
    std::vector<std::string> rows;
    // Every curve gets a row, unnamed ones as "Kurve 2" and the like, so that a row's position is
    // always the curve's number.
    for (int i = 0; i < d.CurveCount(); ++i) {
        DiagObjRef ref;
        ref.Set(DOK_Curve, i, 0);
        std::string name;
        d.GetObjectName(ref, name, -1, -1, nullptr);   // a curve's name needs no page
        if (name.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "Kurve %d", i + 1);
            name = buf;
        }
        rows.push_back(name);
    }
    return rows;
}

// ---- styles of all curves

void StyleAllCurves(Diagram& d, int command, int64_t value)
{
    // An unknown command returns at the first curve without changing it. Redrawing is left to the
    // caller.
    for (Curve* c = d.FirstCurve(); c; c = c->next) {
        const int s = c->style.symbol;
        switch (command) {
        case 6785: c->ShowLine(true); break;
        case 6786: c->ShowLine(false); break;
        // The sign is switched and the number kept, so 6788 undoes 6789: 5 becomes -5 and then 5
        // again. A symbol 0 has no number to restore and becomes 14.
        case 6788: c->style.symbol = static_cast<int16_t>(s == 0 ? 14 : std::abs(s)); break;
        case 6789: c->style.symbol = static_cast<int16_t>(-std::abs(s)); break;
        case 6790: c->ScaleSymbol(static_cast<int>(value)); break;
        // Moves 1 to 10 up to 11 to 20, for example 3 to 13; 6792 is the way back. Negative
        // symbols and numbers outside the range are left alone.
        case 6791:
            if (s >= 1 && s <= 10)
                c->style.symbol = static_cast<int16_t>(s + 10);
            break;
        case 6792:
            if (s >= 11 && s <= 20)
                c->style.symbol = static_cast<int16_t>(s - 10);
            break;
        case kBorderColorCommand: c->SetAreaColor(3, static_cast<uint32_t>(value)); break;
        default: return;
        }
    }
}

// ---- set changes and drops

intptr_t DataNotify(PlotWindow& w, CurveHost& host, const SetChangeNotice& n)
{
    // Stays 0 unless code 15 finds a curve drawn from the given arrays; that code changes nothing.
    intptr_t answer = 0;
    for (int di = 0; di < w.diagrams.Count(); ++di) {
        Diagram* d = w.diagrams.GetDiagram(di);
        if (!d)
            continue;
        bool redraw = false;
        int i = 0;
        for (Curve* c = d->FirstCurve(); c;) {
            // Taken before any change, since the curve may be deleted below. For the same reason i
            // moves on only when the curve stays, because the next one then has the same number.
            Curve* next = c->next;
            bool deleted = false;
            // Renumbering goes by the set number and concerns every curve that has one, whatever
            // arrays the notice names.
            if (n.code == 17 && n.renumber && SetOf(c) >= 0) {
                const int32_t renumbered = n.renumber(SetOf(c));
                if (renumbered != SetOf(c)) {
                    c->Data()->dataSetNumber = renumbered;
                    w.SetModified(true);
                }
            }
            // A curve belongs to the notice if it uses the very same x and y array objects; the
            // set number plays no part. A notice without x matches no curve this way.
            const bool ours = n.x && c->RawArray(0) == n.x && c->RawArray(1) == n.y;
            if (ours && n.code == 8) {
                const int shape = ShapeKindOf(GetSetShape(n.x, n.y, n.z));
                // Shape 0 can no longer be drawn, so the curve goes, and its editor is closed
                // first without asking. If only the dimension changed, the arrays are attached
                // anew; if that is unchanged too, the curve already sees the new values and only
                // an open editor must be told.
                if (shape == 0) {
                    CloseCurveEditorsNow(host, d, i);
                    w.UnmarkIf(d, DOK_Curve | DOK_Polynomial | DOK_CurveText | DOK_ColorRef, -1);
                    d->DeleteCurve(i);
                    deleted = true;
                } else if (shape != c->form.dimension) {
                    // Remembered across ReplaceData and written to the data the curve holds
                    // afterwards, so the tie to the set survives.
                    const int32_t set = SetOf(c);
                    CloseCurveEditorsNow(host, d, i);
                    c->ReplaceData(const_cast<Arry*>(n.x), const_cast<Arry*>(n.y), const_cast<Arry*>(n.z), true, false);
                    c->Data()->dataSetNumber = set;
                } else if (host.HasEditor(*c)) {
                    host.EditorDataChanged(*c, host.EditorState(*c));
                }
                redraw = true;
            } else if (ours && n.code == 14) {
                CloseCurveEditorsNow(host, d, i);
                w.UnmarkIf(d, DOK_Curve | DOK_Polynomial | DOK_CurveText | DOK_ColorRef, -1);
                d->DeleteCurve(i);
                deleted = true;
                redraw = true;
            } else if (ours && n.code == 15) {
                answer = 1;
            } else if (n.code == 8 && !ours) {
                // The changed arrays may also serve as extra values of a curve that draws other
                // data. That curve stays as it is and only needs redrawing.
                for (int s = 0; s < 6; ++s) {
                    const Arry* extra = c->SlotAt(s).values.get();
                    if (extra && (extra == n.x || extra == n.y || (n.z && extra == n.z)))
                        redraw = true;
                }
            }
            if (!deleted)
                ++i;
            c = next;
        }
        // Once per diagram after the walk, however many of its curves were affected.
        if (redraw && (n.code == 8 || n.code == 14))
            Redraw(w);
    }
    return answer;
}

// A set that cannot be drawn is counted and the rest still go on. A cancel returns at once: curves
// added so far stay, but a newly made diagram does not get its axes fitted.
DropResult DropSets(PlotWindow& w, CurveHost& host, Diagram* target, const std::vector<int32_t>& sets, bool reference)
{
    DropResult result;
    int failed = 0;
    for (int32_t set : sets) {
        CurveLayoutX layout;
        SetTransfer r;
        WindowSetPort* store = host.Sets();
        const bool served = store && store->ReadSet(set, &layout, r);
        if (served && r.code == -1) {
            result.cancelled = true;
            return result;
        }
        if (!served || r.code == -2 || r.code < 0 || !(r.code & 0x700)) {
            ++failed;
            continue;
        }
        // Made only at the first usable set, so a drop without any creates no diagram. That set
        // also decides between 2D and 3D for all that follow.
        if (!target) {
            target = w.AddNewDiagram(new Diagram((r.code & 0x600) ? DT_3D : DT_2D));
            if (!target) {
                result.error = "Es konnte kein Diagramm erzeugt werden!";
                ++failed;
                continue;
            }
            result.created = target;
        }
        // Filled before it joins the diagram; if attaching fails, the pointer frees the curve and
        // the diagram never sees it.
        auto c = std::make_unique<Curve>(target->Type());
        if (AttachSetData(*c, r, reference)) {
            ++failed;
            continue;
        }
        Curve* added = target->AddPrepared(c.release(), 1, false);
        if (!added) {
            ++failed;
            continue;
        }
        added->SetLineStyle(layout.line);
        added->SetColor(layout.colors.colorNumber);
        added->SetAreaColor(2, ScaleColor(w.Page().Settings().GetColor(layout.colors.colorNumber), 0.625));
        if (layout.HasDataLabels())
            added->SetDataLabelParams(*layout.DataLabels());
        if (target->Type() == DT_Contour)
            added->InitContour(0);
        else
            added->SetSymbol(layout.symbol, layout.symbolSize);
        Redraw(w);
    }
    // Only a diagram made by this drop is fitted; an existing one keeps its axis ranges.
    if (result.created)
        result.created->FitAllAxes(true);
    if (failed > 0) {
        if (sets.size() == 1)
            result.error = "Der übergebene Datensatz ist nicht in Diagrammen darstellbar!";
        else if (failed == static_cast<int>(sets.size()))
            result.error = "Die übergebenen Datensätze sind nicht in Diagrammen darstellbar!";
        else
            result.error = "Nicht alle übergebenen Datensätze sind in Diagrammen darstellbar!";
    }
    return result;
}

// ---- data into curves

int DataToCurve::TargetKind() const
{
    // With a diagram 2 or 3, where every type but DT_2D counts as 3. Without one the wanted
    // dimension is negated, so -2 or -3, or 0 while it is still open.
    if (target)
        return target->Type() == DT_2D ? 2 : 3;
    return -wantedDimension;
}

int DataToCurve::Remaining() const
{
    // An existing curve as target takes one data set. A negative number other than kAppendAll is
    // the count of new curves allowed: with -3 and two made, one is left.
    const int limit = targetCurve < 0 ? (targetCurve == kAppendAll ? 0x7FFFFFFF : -targetCurve) : 1;
    return limit - curvesMade;
}

bool DataToCurve::CheckDimension(int dim, std::string& error)
{
    // The first data set fixes the dimension as long as the diagram is missing or was made here; a
    // 2 followed by a 3 is then refused. A diagram given by the caller is not checked against it.
    if (!target || madeTarget) {
        if (wantedDimension == 0)
            wantedDimension = dim;
        else if (wantedDimension != dim) {
            error = kDimensionError;
            return false;
        }
    }
    // Must come after the dimension is fixed, since TargetKind passes it on. If no diagram can be
    // made the result is still true, and Take then reports the failure.
    if (!target && makeDiagram) {
        target = makeDiagram(TargetKind());
        madeTarget = target != nullptr;
    }
    return true;
}

// Returns null on success, otherwise the message. Without a target or with no curves remaining,
// nothing is changed.
const char* DataToCurve::Take(const char* title, const char* texts)
{
    if (!target || Remaining() <= 0)
        return "Die Daten konnten nicht übernommen werden!";
    Curve* c = nullptr;
    if (targetCurve < 0) {
        c = target->AddCurveCopy(*this, 1, true);
        if (!c)
            return "Aus dem Datensatz konnte keine Kurve erzeugt werden!";
        if (target->Type() == DT_Contour)
            c->InitContour(0);
    } else {
        c = target->GetCurve(targetCurve + curvesMade);
        if (!c || !c->AttachDataSet(*this, false))
            return "Die Daten konnten nicht übernommen werden!";
    }
    // Counted only once the curve has its data, so a failed attempt does not use up one of the
    // remaining places.
    ++curvesMade;
    if (title)
        c->SetLegendText(title, 0);
    if (texts)
        c->SetTexts(texts);
    return nullptr;
}
