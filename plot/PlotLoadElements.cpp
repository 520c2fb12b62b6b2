// A plot window takes elements of files into its page: the whole plot, its
// page settings, some of its diagrams (new or replacing one), or parts of
// one diagram (axes, layout, template, curves or only the data) into a new
// or an existing diagram, from the elements command or dropped files.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/DataLoader.h"
#include "data/FileIo.h"
#include "data/UnknownFile.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramFromFile.h"
#include "diagram/PlotFile.h"
#include "plot/CurveFileLoad.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"

namespace {

constexpr uint16_t kXdfKind = 2;
constexpr const char* kNoSettingsText = "Die Datei enthält keine Plot-Einstellungen!";
constexpr const char* kOverwriteQuestion = "Sollen die Kurve(n) des Zieldiagramms überschrieben werden?";

// The pattern must hold exactly one conversion, for an int. Text beyond 159 characters is cut off
// by snprintf.
std::string Format(const char* pattern, int32_t n)
{
    char text[160];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

}  // namespace

// Returns a handle above 0 that the caller must close, or a value up to 0 for no file. An empty
// path leaves the display name of data as it is. A failure that comes without an error text is
// passed on silently.
int32_t PlotWindow::OpenDataFile(const std::string& path, XFileData& data, const char* title)
{
    if (!path.empty())
        data.SetDisplayName(path.c_str());
    std::string name, error, caption;
    const int32_t handle = OpenDataFileDialog(data, title, name, error, caption);
    if (handle <= 0 && !error.empty())
        ShowFileError(name, error.c_str());
    return handle;
}

int PlotWindow::LoadElements()
{
    XFileData& file = ElementsFile();
    if (!file.Prompt(32, "Plotelemente laden"))
        return 0;
    const char* name = file.GetName();
    // The current index counts from 0; SetTargetIndex later turns it into the key that counts from
    // 1. A missing name becomes an empty path, which OpenDataFile does not set as display name.
    return LoadElementsFromFile(name ? name : "", diagrams.GetCurrentIndex());
}

// Runs the files through one set of options, so that an answer given for one can serve the next.
// With three files the first starts as kMoreFilesFollow, Accept moves that on to
// kLaterFileOfBatch, and the third is set to kLastFileOfBatch. Clearing sameForFollowing keeps an
// answer from an earlier batch out of this one.
void PlotWindow::DropFiles(const std::vector<std::string>& files, int32_t target)
{
    PlotLoadOptions& o = loadOptions_;
    o.multiState = files.size() >= 2 ? kMoreFilesFollow : kSingleFile;
    o.sameForFollowing = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        if (files.size() >= 2 && i + 1 == files.size())
            o.multiState = kLastFileOfBatch;
        // Cleared for each file, so that the test below sees only what this file's load has set.
        // The result of the load is not looked at: a file that fails does not end the batch, only
        // abort does.
        o.abort = false;
        LoadElementsFromFile(files[i], target);
        if (o.abort)
            break;
    }
    // Leaves the batch state also after an abort, or the next LoadElements would count as part of
    // this batch.
    o.multiState = kSingleFile;
}

int PlotWindow::LoadElementsFromFile(const std::string& path, int32_t target)
{
    const int32_t handle = OpenDataFile(path, plotFile_, "Plotelemente laden");
    if (handle <= 0)
        return 0;
    HandleCloser closer(handle);
    PlotLoadOptions& o = loadOptions_;
    UnknownFile detector;
    const uint16_t kind = detector.DetectKind(handle, path.c_str());
    // What a file offers if it is of another kind or cannot be opened as xdf; the dialog is then
    // left with the data alone.
    o.contents = kHasData;
    if (kind == kXdfKind) {
        // A first look at the records, only to learn what the dialog can offer. The handle must be
        // detached and set back to the start afterwards, because LoadParts reads from it again.
        XtdDataFile f;
        if (f.OpenHandle(handle, 0) == nullptr)
            o.contents = PlotFileContents(f);
        (void)f.Detach();
        ::lseek(handle, 0, SEEK_SET);
    }
    o.SetTargetIndex(target);
    if (!o.SkipDialog()) {
        o.BeginDialog();
        if (!RunLoadDialog(o, path))
            return 0;
        o.abort = false;
    }
    return LoadParts(handle, path, o, kind);
}

namespace {

// The page settings of one plot record of the file, chosen by the user.
int LoadSettingsOfFile(PlotWindow& w, XtdDataFile& f, const std::string& path, const char*& error)
{
    const int32_t pages = static_cast<int32_t>(f.CountEntries(XdfPlot));
    if (pages == 0) {
        error = kNoSettingsText;
        return 0;
    }
    const int32_t n = w.AskFileIndex("Welche Plot-Einstellungen sollen geladen werden?", path, pages, pages - 1);
    // An answer outside the range ends the load without an error and before the page is touched.
    if (n < 0 || n >= pages)
        return 0;
    int loaded = 0;
    const PlotLoadResult r = LoadPlotPage(f, w, w.diagrams, true, n, false);
    error = r.error;
    if (!error) {
        w.SetNamedByFile(true);
        w.UpdateCaption(nullptr);
        loaded = 1;
    }
    w.DiagramChanged(nullptr);
    w.SetModified(false);
    return loaded;
}

// One diagram of the file in place of the target diagram, or the diagrams
// the user chooses appended.
int LoadFileDiagrams(PlotWindow& w, XtdDataFile& f, const std::string& path, const PlotLoadOptions& o,
                     const char*& error)
{
    DiagList& diagrams = w.diagrams;
    const int32_t count = static_cast<int32_t>(f.CountEntries(XdfDiagram));
    // The target key counts from 1. A key of 0 or one beyond the last diagram names no target, and
    // the diagrams are appended further down.
    if (count > 0 && o.targetDiagram >= 1 && o.targetDiagram <= diagrams.Count()) {
        const int32_t d = o.targetDiagram;
        const int32_t n =
            w.AskFileIndex(Format("Welches Diagramm der Datei soll Diagramm %d ersetzen?", d), path, count, count - 1);
        if (n < 0 || n >= count)
            return 0;
        int loaded = 0;
        const int before = diagrams.Count();
        error = ReadDiagrams(f, w, diagrams, n, 1, false);
        // The old diagram goes only when the list has really grown, so a failed read leaves it in
        // place. The count decides, not error: a diagram can be taken and an error still be shown
        // by LoadParts.
        if (diagrams.Count() > before) {
            // The new diagram takes the replaced one's place.
            w.DeleteDiagram(d - 1, true);
            // With three diagrams and d = 2 the read one starts at index 3, slips to 2 through the
            // deletion and moves to 1.
            diagrams.Move(diagrams.Count() - 1, d - 1);
            diagrams.SetCurrent(d - 1);
            w.SetCurrentDiagram(w.GetCurrentDiagram());
            loaded = 1;
        }
        w.DiagramChanged(nullptr);
        return loaded;
    }
    if (count <= 0)
        return 0;
    std::vector<int32_t> chosen;
    if (count == 1)
        chosen = {0};
    else
        chosen = w.ChooseFileDiagrams(count, path);
    if (chosen.empty())
        return 0;
    const int before = diagrams.Count();
    error = ReadSelectedDiagrams(f, w, diagrams, chosen, false);
    w.DiagramChanged(nullptr);
    // One appended diagram is enough for success, even if a later one of the choice failed.
    return diagrams.Count() > before ? 1 : 0;
}

// The curves of the read diagram the user picks, moved into the target
// (over its curves from targetCurve on when the user says so).
void MoveCurvesOfFile(PlotWindow& w, Diagram& read, Diagram& target, int32_t targetCurve)
{
    std::vector<int> chosen;
    if (read.CurveCount() == 1) {
        chosen = {0};
    } else {
        ListChoice choice;
        choice.rows = ChoiceRows::Curves;
        choice.diagram = &read;
        choice.multiple = true;
        choice.caption = "Kurvenauswahl";
        choice.prompt = "Kurven, die geladen werden sollen, aus&wählen:";
        if (w.ChooseFromList(choice))
            for (int64_t k = 0; k < choice.chosen.Count(); ++k)
                chosen.push_back(choice.chosen.At(k));
        // MoveChosenCurves corrects each index by the number of curves already detached, which
        // holds only for ascending indices.
        std::sort(chosen.begin(), chosen.end());
    }
    bool overwrite = false;
    bool go = !chosen.empty();
    // With key 0 the curves are appended and nothing can be overwritten, so there is no question.
    // No inserts them in front of the present curves; Cancel moves none, but what LoadDiagramParts
    // merged before stays.
    if (go && targetCurve >= 1) {
        const PlotAnswer a = w.Ask(kOverwriteQuestion, w.GetTitle(), true);
        go = a != PlotAnswer::Cancel;
        overwrite = a == PlotAnswer::Yes;
    }
    if (go)
        MoveChosenCurves(read, chosen, target, targetCurve, overwrite);
}

// The index of the diagram the parts go into: the target diagram, or a new
// one (the read diagram itself when it brings axes and layout); -1 when
// there is none.
int32_t PartsTargetIndex(PlotWindow& w, const std::string& path, const PlotLoadOptions& o,
                         std::unique_ptr<Diagram>& read)
{
    DiagList& diagrams = w.diagrams;
    int32_t targetIndex = o.targetDiagram >= 1 && o.targetDiagram <= diagrams.Count() ? o.targetDiagram - 1 : -1;
    if (targetIndex >= 0)
        return targetIndex;
    if (diagrams.Count() == 0) {
        w.PlotFile().SetName(path.c_str(), 0);
        w.PlotFile().SetExtension(nullptr);
    }
    // Without a read diagram, as when only data is wanted, none is made here and -1 goes back to
    // the caller.
    if (read) {
        // AddDiagram takes over the read diagram and read becomes null, so LoadDiagramParts then
        // skips the merge and the choice of curves. Otherwise read stays with the caller, to be
        // merged into a default diagram of the same type.
        if ((o.parts & kPartAxes) && (o.parts & kPartLayout))
            targetIndex = w.AddDiagram(read.release(), true, nullptr, -1);
        else
            targetIndex = w.AddDiagram(w.NewDefaultDiagram(read->Type()), true, nullptr, -1);
    }
    return targetIndex;
}

// Parts of one diagram of the file (axes, layout, template, curves, or
// only the data) into the target diagram or a new one.
int LoadDiagramParts(PlotWindow& w, const std::string& path, const PlotLoadOptions& o, uint16_t kind)
{
    const uint32_t flags = o.MergeFlags();
    std::unique_ptr<Diagram> read;
    // No flags means that only data is wanted; then no diagram is read and nobody is asked for
    // one.
    if (flags) {
        DiagramFromFile r = ReadDiagramFromFile(path.c_str(), flags, -1, [&](int32_t count) {
            return w.AskFileIndex("Welches Diagramm soll geöffnet werden?", "Diagrammauswahl", count, count - 1);
        });
        if (!r.diagram) {
            if (!r.error.empty())
                w.ShowFileError(path, r.error.c_str());
            return 0;
        }
        read = std::move(r.diagram);
    }
    // Must be settled before PartsTargetIndex, which can add a diagram: key 1 on an empty page is
    // a new target, but would pass for an existing one once the count is 1.
    const bool newTarget = !(o.targetDiagram >= 1 && o.targetDiagram <= w.diagrams.Count());
    int32_t targetIndex = PartsTargetIndex(w, path, o, read);
    Diagram* target = targetIndex >= 0 ? w.diagrams.GetDiagram(targetIndex) : nullptr;
    if (read && target) {
        w.RecordUndo();
        // A new target holds only default axes, so the read ones replace them even if the user did
        // not ask for that.
        const bool replaceAxes = (o.parts & kPartReplaceAxes) || newTarget;
        // 0x80 is the bit MergeFlags sets for the layout. Curves are left out of the merge,
        // because MoveCurvesOfFile moves them one by one.
        uint32_t merge = flags & (0x80u | PlotFile::kTemplate);
        if (replaceAxes)
            merge |= flags & PlotFile::kAxes;
        Diagram::MergeFrom(*read, *target, merge);
        if ((flags & PlotFile::kAxes) && !replaceAxes) {
            if (const char* text = read->MoveContentTo(*target, 1, -1))
                w.ShowError(text, path);
        }
        // Asked after MoveContentTo, so only curves still left in read are offered.
        if ((flags & PlotFile::kCurves) && read->CurveCount() > 0)
            MoveCurvesOfFile(w, *read, *target, o.targetCurve);
    }
    read.reset();
    if (o.parts & kPartDataOnly) {
        // Without a curve loader the data part is skipped silently. The curve key turns into an
        // index here, 0 into -1.
        if (CurveLoadUi* ui = w.CurveLoader()) {
            const int before = w.diagrams.Count();
            LoadFileIntoCurves(w, *ui, path, kind, targetIndex, o.targetCurve >= 1 ? o.targetCurve - 1 : -1);
            // The loader was given no target and added a diagram itself; the last one is taken so
            // that its axes can be fitted below.
            if (targetIndex < 0 && w.diagrams.Count() > before)
                targetIndex = w.diagrams.Count() - 1;
        }
    }
    // Key 0 asked for a new diagram; an existing target is not refitted.
    if (o.targetDiagram == 0 && targetIndex >= 0)
        if (Diagram* d = w.diagrams.GetDiagram(targetIndex))
            d->FitAllAxes(true);
    w.DiagramChanged(nullptr);
    return 1;
}

}  // namespace

// The handle belongs to LoadElementsFromFile, so f is detached on each way out after opening it.
// The whole plot and the diagram parts are read by path instead. Settings and diagrams hand their
// error back to be shown once at the end, while LoadDiagramParts shows its own.
int PlotWindow::LoadParts(int32_t handle, const std::string& path, PlotLoadOptions& o, uint16_t kind)
{
    if (o.mode == kLoadWholePlot) {
        const char* error = LoadPlot(path.c_str(), -1);
        return error == nullptr ? 1 : 0;
    }
    XtdDataFile f;
    if (const char* error = f.OpenHandle(handle, 0)) {
        (void)f.Detach();
        ShowFileError(path, error);
        return 0;
    }
    elementsFile_.SetName(path.c_str(), 0);
    int loaded = 0;
    const char* error = nullptr;
    // Replacing the axes is no part in itself: if kPartReplaceAxes is the only bit set, no branch
    // runs and the result is 0.
    if (o.mode == kLoadSettings) {
        loaded = LoadSettingsOfFile(*this, f, path, error);
    } else if (o.mode == kLoadDiagrams) {
        loaded = LoadFileDiagrams(*this, f, path, o, error);
    } else if (o.mode == kLoadDiagramParts && (o.parts & ~kPartReplaceAxes)) {
        (void)f.Detach();
        return LoadDiagramParts(*this, path, o, kind);
    }
    (void)f.Detach();
    if (error)
        ShowFileError(path, error);
    return loaded;
}
