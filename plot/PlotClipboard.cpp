// The plot window's cut, whole-page copy and paste (see PlotClipboard.h).
#include "plot/PlotClipboard.h"

#include <memory>
#include <string>

#include "data/ClipFormat.h"
#include "data/ClipboardTexts.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotMouse.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"

namespace {

constexpr const char* kPasteCaption = "Fehler beim Einfügen";

bool IsDiagramKind(int kind)
{
    return kind == DOK_Frame || kind == DOK_Box;
}

// The clipboard's plot through the plot reader's adding mode, with the
// page-name rule; false when it failed, and nothing shown when the user
// kept the page.
bool PastePlot(PlotWindow& w, ClipboardPort& port, bool& declined)
{
    // Reading the plot replaces the page's name, but the naming rule needs the old one as well.
    const std::string remembered = w.Page().Settings().Name();
    XtdClipbdFile in(port, ClipPlot);
    if (in.CheckOpen())
        return false;
    const int r = InsertPlot(w, in, 0, true);
    in.Release();
    // 0 means the user kept the page and -1 that reading failed. PlotPaste needs the difference,
    // since only a failure deserves a message.
    declined = r == 0;
    if (r <= 0)
        return false;
    w.Tracker().Reset();
    w.Page().Settings().SetName(PastedPageName(remembered, w.Page().Settings().Name()));
    w.UpdateCaption(nullptr);
    return true;
}

bool PasteDiagram(PlotWindow& w, ClipboardPort& port)
{
    XtdClipbdFile in(port, ClipDiagram);
    if (in.CheckOpen())
        return false;
    // The pointer owns the diagram until AddDiagram takes it over, so a failed read frees it and
    // leaves the plot as it was.
    auto d = std::make_unique<Diagram>();
    if (ReadDiagram(in, 0, *d, PlotFile::kEverything, nullptr, false))
        return false;
    in.Release();
    // The old marking goes before the new diagram is added and marked.
    w.Tracker().Reset();
    const int i = w.AddDiagram(d.release(), true, nullptr, -1);
    PlotMarkDiagram(w, i, false);
    w.DiagramChanged(nullptr);
    return true;
}

}  // namespace

// Replaces the page's diagrams with those of the file. Returns 1 on success, 0 when the user
// declined and -1 on an error. The question comes first, so declining changes nothing.
int InsertPlot(PlotWindow& w, xdfile& f, int32_t index, bool insert)
{
    if (!w.QuerySave(insert ? kPlotInsertQuestion : kPlotLoadQuestion))
        return 0;
    PlotPageCounts counts;
    if (f.CountEntries(XdfPlot) > 0) {
        // A page that cannot be read ends the call before ClearPage, so the old diagrams survive.
        if (ReadPage(f, index, w.Page(), counts))
            return -1;
    } else {
        // Without a plot entry each diagram in the file is taken, from the default start of
        // counts.
        counts.diagrams = static_cast<int32_t>(f.CountEntries(XdfDiagram));
    }
    w.SetNamedByFile(!insert);
    w.UpdateCaption(nullptr);
    w.ClearPage();
    // The old diagrams are gone, and with them what their steps undo.
    w.History().Clear();
    // An error here comes after the old page was cleared. Diagrams read up to then stay and are
    // shown, although the result is -1.
    const char* error = ReadDiagrams(f, w, w.diagrams, counts.first, counts.diagrams, false);
    if (w.diagrams.Count() > 0)
        w.SelectDiagram(0, false);
    w.DiagramChanged(nullptr);
    // Inserted content counts as unsaved, loaded content does not.
    w.SetModified(insert);
    return error ? -1 : 1;
}

// Copies the marked object and then removes it. Null means no error, which includes nothing being
// marked and the user refusing to close an editor; in the latter case the copy stays on the
// clipboard.
const char* PlotCutMarked(PlotWindow& w, ClipboardPort& port)
{
    const DiagObjRef* r = w.GetMarkedObject();
    if (!r)
        return nullptr;
    const DiagObjRef ref = *r;
    // Copying comes first, so an object that could not be copied is not deleted.
    if (const char* error = w.CopyMarkedObject(port))
        return error;
    const int current = w.diagrams.GetCurrentIndex();
    if (!IsDiagramKind(ref.kind)) {
        if (ref.kind == DOK_Curve && !w.CloseCurveEditorsAsked(current, ref.index))
            return nullptr;
        // The undo step has to be recorded while the object still exists.
        w.RecordUndo();
        w.DeleteMarkedObject();
        return nullptr;
    }
    // A frame or box takes the whole diagram with it, so the editors of all its curves (-1) and
    // its dialogs must close first.
    if (!w.CloseCurveEditorsAsked(current, -1) || !w.CloseDiagramDialogs(current))
        return nullptr;
    w.Tracker().Reset();
    w.DeleteDiagram(current, true);
    DiagChange c{DiagObjRef::GetKindCode(ref)};
    w.DiagramChanged(&c);
    return nullptr;
}

bool CopyPlotToClipboard(PlotWindow& w, ClipboardPort& port)
{
    XtdClipbdFile out;
    if (WritePlot(out, w, w.diagrams))
        return false;
    return out.PutOnClipboard(port, nullptr, ClipPlot) == nullptr;
}

bool PlotPaste(PlotWindow& w, ClipboardPort& port, bool showErrors)
{
    const int32_t f = GetPastableClipFormat(port);
    bool ok = false;
    if (f == ClipPlot) {
        bool declined = false;
        ok = PastePlot(w, port, declined);
        // Declining is the user's choice and gets no error message.
        if (declined)
            return false;
    } else if (f == ClipDiagram) {
        ok = PasteDiagram(w, port);
    } else {
        Diagram* d = w.CurrentDiagram();
        if (!d || !w.GetMarkedObject())
            return false;
        // The copy is renewed before the paste can alter the diagram, and becomes an undo step
        // only if the paste succeeds.
        w.RenewUndoCopy(*d);
        if (w.PasteIntoDiagram(port, showErrors)) {
            w.RecordUndo();
            return true;
        }
        return false;   // the diagram windows' paste showed its reason
    }
    if (!ok && showErrors)
        w.ShowError(kClipErrorText, kPasteCaption);
    return ok;
}

// A plot or a diagram can be pasted without a marking; other contents need a marked object to go
// into.
bool PlotCanPaste(PlotWindow& w, ClipboardPort& port)
{
    const int32_t f = GetPastableClipFormat(port);
    return f == ClipPlot || f == ClipDiagram || (w.GetMarkedObject() && w.CanPaste(port));
}

// With show false the frame is marked but not yet drawn, which suits PasteDiagram, whose change
// notice follows. An index that cannot be selected leaves the marking alone.
bool PlotMarkDiagram(PlotWindow& w, int i, bool show)
{
    if (!w.SelectDiagram(i, false))
        return false;
    DiagObjRef ref;
    ref.Set(DOK_Frame, 0, 0);
    return w.MarkObject(ref, show);
}
