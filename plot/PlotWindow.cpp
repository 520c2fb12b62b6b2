// The plot window's page: its diagrams, their undo and redo, the close and
// load questions and the titles.
#include "plot/PlotWindow.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/TextEncoding.h"
#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "plot/DiagArrange.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"

namespace {

// Counts one place beyond the text, as BuildTitle adds 1 to its lengths, so a title holds at most
// 79 characters.
constexpr size_t kTitleSize = 80;
constexpr size_t kPageNameLength = 79;

// The format must take exactly one int. A result longer than 63 characters is cut to fit the
// buffer.
std::string Numbered(const char* format, int n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, n);
    return buffer;
}

// The name without the extension of its file-name part.
std::string WithoutExtension(const std::string& name)
{
    const size_t part = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a folder, so "a.b/plot" stays whole while
    // "a.b/plot.dgm" becomes "a.b/plot".
    if (dot == std::string::npos || (part != std::string::npos && dot < part))
        return name;
    return name.substr(0, dot);
}

}  // namespace

std::string PlotNameOfSets(const std::string& pageName, const std::vector<int>& sets, const std::string& legend)
{
    std::string name = pageName + ": ";
    if (sets.size() == 1 && !legend.empty())
        return FitStoredText(name + legend, kPageNameLength);
    // Stops long lists from growing the text far beyond what the final cut to 79 characters keeps.
    constexpr size_t kGrowLimit = 190;
    for (size_t i = 0; i < sets.size() && name.size() < kGrowLimit;) {
        // Finds the end of the run of consecutive numbers that starts at i. Sets {1, 2, 3, 5, 6}
        // give "D1 - D3, D5, D6": the run of three is joined and skipped as a whole, while the
        // pair is written one number at a time.
        size_t end = i + 1;
        while (end < sets.size() && sets[end] == sets[end - 1] + 1)
            ++end;
        name += Numbered(i == 0 ? "D%d" : ", D%d", sets[i]);
        if (end - i >= 3) {
            if (name.size() < kGrowLimit)
                name += Numbered(" - D%d", sets[end - 1]);
            i = end;
        } else {
            ++i;   // a pair is two single numbers
        }
    }
    return FitStoredText(name, kPageNameLength);
}

void PlotFrameSize(double paperWidth, double paperHeight, int32_t& width, int32_t& height)
{
    // A paper without height counts as square, which also avoids the division by zero.
    double r = paperHeight > 0 ? paperWidth / paperHeight : 1;
    // Written as a negated comparison so that a NaN ratio also ends up at 0.333.
    if (!(r >= 0.333))
        r = 0.333;
    r = std::min(r, 3.0);
    double w, h;
    // Landscape fixes the width and derives the height, portrait the other way round. Paper of 297
    // by 210 gives 609 by 452, paper of 210 by 297 gives 308 by 450.
    if (r > 1) {
        w = 609.5238095238095;
        h = 640 / r;
    } else {
        w = r * 436.8932038834951;
        h = 450;
    }
    // The limits still matter after the ratio was bounded: a ratio just above 1 gives a height
    // near 640, cut to 460, and 0.333 gives a width of about 145, raised to 150.
    height = static_cast<int32_t>(std::clamp(h, 100.0, 460.0));
    width = static_cast<int32_t>(std::clamp(w, 150.0, 650.0));
}

PlotWindow::PlotWindow(const char* title) : DiagWindow(title)
{
    const char* filter = "Diagrammdateien (*.dgm)|*.dgm|Datensätze (*.xdf)|*.xdf|Textdateien (*.txt, *.asc, "
                         "*.csv)|*.txt;*.asc;*.csv|Excel Arbeitsmappe (*.xls)|*.xls|Alle Dateien (*.*)|*.*|";
    for (XFileData* f : {&plotFile_, &elementsFile_}) {
        f->SetFilter(filter);
        f->SetDefaultExtension("dgm");
    }
    metafile_.SetFilter("Windows Metafile(*.wmf, *.emf)|*.wmf;*.emf|Alle Dateien   (*.*)|*.*|");
    // The content is an enhanced metafile, whatever the filter calls it.
    metafile_.SetDefaultExtension("emf");
}

PlotWindow::~PlotWindow()
{
    // Virtual calls made from here reach PlotWindow's own versions, no longer those of a derived
    // window, so a derived class must close its dialogs and editors in its own destructor.
    // ClearPage records nothing for undo; the history is emptied afterwards.
    ClearPage();
    history_.Clear();
}

int PlotWindow::AddDiagram(Diagram* d, bool owned, const char* name, int position)
{
    if (!d)
        return -1;
    d->KeepUndoCopy(GetUndoDepth() > 0);
    const int index = diagrams.Insert(d, owned, name ? name : "", position);
    // The first diagram on an empty page becomes the current one at once; later ones leave the
    // selection to the caller.
    if (diagrams.Count() == 1) {
        paintCurrentOnly = false;
        if (diagrams.SetCurrent(0) >= 0)
            Invalidate(true);
        SetCurrentDiagram(GetCurrentDiagram());
        UpdateCaption(nullptr);
        diagrams.target = -1;
    } else if (diagrams.Count() == 2 && HasFrame()) {
        // BuildTitle names the diagram number only when there is more than one diagram, so the
        // second one changes the caption.
        UpdateCaption(nullptr);
    }
    return index;
}

// Takes ownership of d in every case: when the axes cannot be fitted the diagram is deleted, and
// the caller must go on with the returned pointer, not with its own.
Diagram* PlotWindow::AddNewDiagram(Diagram* d)
{
    if (!d)
        return nullptr;
    std::unique_ptr<Diagram> owned(d);
    const std::string error = d->FitAllAxes(true);
    if (!error.empty()) {
        ShowError(error, BuildTitle("Fehler in ", true));
        return nullptr;
    }
    if (AddDiagram(owned.release(), true, nullptr, -1) < 0)
        return nullptr;
    DiagramChanged(nullptr);
    return d;
}

void PlotWindow::DeleteDiagram(int i, bool toUndo)
{
    DiagListNode* node = diagrams.Node(i);
    if (!node)
        return;
    CloseDiagramDialogs(i);
    DropCurveEditors(i);
    // Ownership and name are read before Detach, so that nothing depends on the node afterwards. A
    // diagram the page does not own is only taken off the list, neither destroyed nor recorded.
    const bool owned = node->owned;
    const std::string name = node->name;
    Diagram* d = diagrams.Detach(i);
    if (owned) {
        std::unique_ptr<Diagram> gone(d);
        // The history takes over the diagram itself with its name and index, which Undo needs to
        // put it back in its place. Without undo the history is told to forget the pointer before
        // the diagram is destroyed at the end of this block.
        if (toUndo && GetUndoDepth() > 0) {
            gone->DropUndoCopy();
            history_.RecordDeleted(std::move(gone), name, i);
        } else {
            history_.Forget(d);
        }
    }
    SetCurrentDiagram(GetCurrentDiagram());
}

void PlotWindow::ClearPage()
{
    while (diagrams.Count() > 0)
        DeleteDiagram(0, false);
}

void PlotWindow::DeleteDiagrams(std::vector<int> indices)
{
    // Going from the highest index down keeps the remaining indices valid. Duplicates must go
    // first: with {1, 1} the second pass would delete the diagram that had moved up to index 1.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        // An editor or dialog that refuses to close spares only its own diagram; the others are
        // still deleted.
        if (!diagrams.Node(*it) || !CloseCurveEditorsAsked(*it, -1) || !CloseDiagramDialogs(*it))
            continue;
        DeleteDiagram(*it, true);
        DiagramChanged(nullptr);
    }
    SelectDiagram(-1, true);
}

std::vector<int> PlotWindow::ConfirmDeleteSingle()
{
    if (diagrams.Count() != 1 || Ask("Diagramm löschen ?", BuildTitle(nullptr, true), false) != PlotAnswer::Yes)
        return {};
    return {0};
}

bool PlotWindow::SelectDiagram(int i, bool full)
{
    paintCurrentOnly = false;
    const bool ok = diagrams.SetCurrent(i) >= 0;
    if (ok) {
        // Full selection, outline mode 1 and zoom repaint the whole page. In modes 0 and 2 the
        // flag makes the next DrawDiagrams draw just the new current diagram. In mode -1, where
        // all diagrams are outlines, nothing needs repainting.
        if (full || outlineMode == 1 || zoom) {
            Invalidate(true);
        } else if (outlineMode == 0 || outlineMode == 2) {
            paintCurrentOnly = true;
            Invalidate(false);
        }
    }
    SetCurrentDiagram(GetCurrentDiagram());
    UpdateCaption(nullptr);
    return ok;
}

void PlotWindow::OnSelectDiagram(int32_t code)
{
    const int n = diagrams.Count();
    int index;
    if (code >= 0 && code <= 8)
        index = code;
    else if (code == kSelectLastDiagram)
        index = n - 1;
    else if (code == kSelectPreviousDiagram)
        index = diagrams.GetCurrentIndex() - 1;
    else
        index = diagrams.GetCurrentIndex() + 1;
    // Moving past either end does nothing, there is no wrap-around: with three diagrams, "next"
    // from index 2 gives 3 and is ignored. An empty page is covered too, since the last index is
    // then -1.
    if (index >= 0 && index < n)
        SelectDiagram(index, false);
}

bool PlotWindow::ArrangeDiagrams(int count, double margin, double distance, int baseIndex, uint32_t options)
{
    return ::ArrangeDiagrams(*this, diagrams, count, margin, distance, baseIndex, options);
}

std::vector<std::string> PlotWindow::OrderRows() const
{
    return DiagOrderRows(diagrams);
}

bool PlotWindow::ApplyOrder(const std::vector<std::pair<int32_t, int32_t>>& moves)
{
    if (!ApplyDiagramMoves(diagrams, moves))
        return false;
    SelectDiagram(-1, true);
    return true;
}

int PlotWindow::EditDiagramComment(int i, bool several)
{
    DiagListNode* node = diagrams.Node(i);
    if (!node)
        return -2;
    std::string text = node->name;
    const int answer = EditComment(text, Numbered("Kommentar zu Diagramm %d", i + 1), several);
    if (answer < 0)
        return -1;
    // Cut before the comparison, so that a text differing only beyond the stored length does not
    // count as a change.
    text = FitStoredText(text, DiagListNode::kNameSize - 1);
    if (text != node->name) {
        // The step is recorded while the node still has its old comment. The undo copy is renewed
        // first so that it matches the diagram as it is now. A first comment on an unnamed diagram
        // leaves no step.
        if (!node->name.empty() && node->diagram) {
            RenewUndoCopy(*node->diagram);
            history_.RecordCopy(*node);
        }
        node->name = text;
    }
    return answer == 0 ? 0 : 1;
}

bool PlotWindow::SaveDiagrams(const std::vector<int>& rows, bool asTemplates, const std::string& path)
{
    if (rows.empty())
        return false;
    std::vector<int> chosen;
    bool ask = true;
    for (size_t k = 0; k < rows.size(); ++k) {
        // Once an answer is 0 the remaining rows are taken without a question: rows {0, 2, 4}
        // answered 1 and then 0 ask about 0 and 2 and add 4 silently. Comments already changed
        // stay on the page even when a later question is cancelled or the file cannot be written.
        if (ask) {
            const int answer = EditDiagramComment(rows[k], k + 1 < rows.size());
            if (answer < 0)
                break;
            ask = answer == 1;
        }
        chosen.push_back(rows[k]);
    }
    if (chosen.empty())
        return false;
    const uint16_t key = asTemplates ? PlotFile::kNoCurvesKey : PlotFile::kPageDiagramKey;
    if (const char* error = SaveDiagramFile(path.c_str(), diagrams, chosen, key)) {
        ShowError(error, BuildTitle("Fehler in ", false));
        return false;
    }
    return true;
}

// ---- undo

Diagram* PlotWindow::RecordUndo()
{
    // Null, with nothing recorded, when there is no current diagram.
    DiagListNode* node = diagrams.Node(diagrams.GetCurrentIndex());
    if (!node || !node->diagram)
        return nullptr;
    history_.RecordCopy(*node);
    return node->diagram;
}

void PlotWindow::RenewUndoCopy(Diagram& d)
{
    // The old copy is dropped first so that the new one shows the diagram's present state. With
    // undo off or its depth unset (-1) the diagram is left without a copy.
    d.DropUndoCopy();
    if (GetUndoDepth() > 0) {
        d.KeepUndoCopy(true);
        d.SaveUndoCopy();
    }
}

bool PlotWindow::Undo()
{
    // Changes to the current diagram are undone first; a deleted diagram comes back only when
    // there is no such step.
    if (diagrams.SwapWithUndoStep(-1, false, history_)) {
        DiagramChanged(nullptr);
        SetCurrentDiagram(GetCurrentDiagram());
        return true;
    }
    const int step = history_.FindStep(GetCurrentDiagram(), 2);
    if (step < 0)
        return false;
    // Name and position are copied out before TakeSnapshot changes the history, because s refers
    // into it.
    const UndoStep& s = *history_.At(step);
    const std::string name = s.description;
    const int32_t position = s.position;
    std::unique_ptr<Diagram> back = history_.TakeSnapshot(step);
    const int index = AddDiagram(back.release(), true, name.c_str(), position);
    SelectDiagram(index, true);
    DiagramChanged(nullptr);
    return true;
}

bool PlotWindow::Redo()
{
    if (!diagrams.SwapWithUndoStep(-1, true, history_))
        return false;
    DiagramChanged(nullptr);
    SetCurrentDiagram(GetCurrentDiagram());
    return true;
}

bool PlotWindow::UndoText(std::string& text) const
{
    // Looks in the same order as Undo, changes before deletions, so that the menu names what Undo
    // would try first.
    if (history_.FindStep(GetCurrentDiagram(), 1) >= 0) {
        text = diagrams.Count() > 1 ? Numbered("Rückgängig Diagramm %d", diagrams.GetCurrentIndex() + 1)
                                    : std::string("Rückgängig");
        return true;
    }
    if (history_.FindStep(nullptr, 2) >= 0) {
        text = "Rückgängig Diagramm löschen";
        return true;
    }
    text = "Rückgängig";
    return false;
}

bool PlotWindow::RedoText(std::string& text) const
{
    // The text is set even when the answer is false, so that a disabled command still has a label.
    text = diagrams.Count() > 1 ? Numbered("Wiederherstellen Diagramm %d", diagrams.GetCurrentIndex() + 1)
                                : std::string("Wiederherstellen");
    return history_.FindStep(GetCurrentDiagram(), 0) >= 0;
}

void PlotWindow::SetUndoLevels(int32_t depth)
{
    // The depth is set first because Trim reads it rather than taking it as an argument. The lower
    // bound 0 also keeps out -1, which ApplySettings treats as not yet set.
    SetUndoDepth(std::clamp(depth, 0, 100));
    history_.Trim();
    diagrams.DropUndoCopies();
}

// ---- files and titles

bool PlotWindow::QuerySave(const char* question)
{
    for (int i = 0; i < diagrams.Count(); ++i) {
        if (!CloseCurveEditorsAsked(i, -1) || !CloseDiagramDialogs(i))
            return false;
    }
    // An empty page is never asked about, even when it is marked as modified.
    if (Modified() && diagrams.Count() > 0) {
        switch (Ask(question ? question : "", Page().Settings().Name(), true)) {
        case PlotAnswer::Yes:
            // A failed or cancelled save keeps the page, so that nothing unsaved is lost.
            if (!SavePlot())
                return false;
            break;
        case PlotAnswer::No:
            break;
        case PlotAnswer::Cancel:
            return false;
        }
    }
    // Asked last, so a refusal here can follow a save that has already been made.
    if (printing) {
        if (Ask("Laufenden Ausdruck abbrechen?", Page().Settings().Name(), false) != PlotAnswer::Yes)
            return false;
        AbortPrint();
    }
    return true;
}

bool PlotWindow::SavePlot()
{
    // A name that holds only a folder, as LoadPlot leaves it after a damaged page, counts as no
    // name and leads to the dialog.
    std::string path = plotFile_.GetFileNamePart()[0] ? plotFile_.GetName() : "";
    if (path.empty()) {
        if (!ChooseSaveName(path) || path.empty())
            return false;
    }
    return SavePlotTo(path);
}

bool PlotWindow::SavePlotTo(const std::string& path)
{
    if (const char* error = SavePlotFile(path.c_str(), *this, diagrams)) {
        ShowError(error, BuildTitle("Fehler in ", false));
        return false;
    }
    // Name and modified mark change only after the file was written; after an error the page still
    // counts as unsaved under its former name.
    plotFile_.SetName(path.c_str(), 0);
    namedByFile_ = true;
    SetModified(false);
    UpdateCaption(nullptr);
    return true;
}

const char* PlotWindow::LoadPlot(const char* path, int32_t index)
{
    XtdDataFile f;
    const char* error = f.Open(path, 0);
    PlotLoadResult r;
    if (!error) {
        const int32_t pages = static_cast<int32_t>(f.CountEntries(XdfPlot));
        if (pages > 0) {
            bool ask = false;
            index = PlotPageToLoad(pages, index, &ask);
            if (ask && pages >= 2)
                index = AskPageIndex(pages, index, path);
            // Leaves before LoadPlotPage has run, so the page is untouched. The empty text differs
            // from null, which tells the caller that nothing was loaded although no error was
            // shown.
            if (index < 0) {
                (void)f.Close(false);
                return "";
            }
        }
        r = LoadPlotPage(f, *this, diagrams, false, index, false);
        error = r.error;
        (void)f.Close(false);
    }
    if (!error || r.damaged) {
        // The old diagrams are gone, and with them what their steps undo.
        history_.Clear();
        // The page now shows what the file gave; a damaged page keeps only
        // the folder, so that saving it asks for a name.
        const std::string name = path;
        if (r.damaged) {
            const size_t sep = name.find_last_of("/\\");
            plotFile_.SetName(sep == std::string::npos ? "" : name.substr(0, sep + 1).c_str(), XFileData::kSetEmpty);
            namedByFile_ = false;
        } else {
            plotFile_.SetName(path, 0);
            namedByFile_ = true;
        }
        // An empty page has no current diagram, hence -1.
        diagrams.SetCurrent(diagrams.Count() > 0 ? 0 : -1);
        SetCurrentDiagram(GetCurrentDiagram());
        Invalidate(true);
        UpdateCaption(nullptr);
    }
    // A damaged page gets here after the update above, so the user sees what could be read
    // together with the error.
    if (error)
        ShowError(error, BuildTitle("Fehler in ", false));
    return error;
}

bool PlotWindow::NewPlot()
{
    if (!QuerySave("Neuer Plot: sollen die Plotdaten zuvor gesichert werden?"))
        return false;
    ClearPage();
    namedByFile_ = false;
    LoadPageSettings();
    Page().Settings().SetName("");
    DiagramChanged(nullptr);
    // Comes after the steps that change the page, so that none of them leaves the new plot marked
    // as modified.
    SetModified(false);
    UpdateCaption(nullptr);
    return true;
}

void PlotWindow::SetFileBaseName(const char* name, uint32_t bits)
{
    if (!name)
        return;
    // The extension is removed once for all three names: "a.dgm" passes "a" to each file chosen by
    // the bits. Whether the page is named by its file does not change.
    const std::string base = WithoutExtension(name);
    if (bits & kBasePlotFile)
        plotFile_.SetName(base.c_str(), 0);
    if (bits & kBaseElementsFile)
        elementsFile_.SetName(base.c_str(), 0);
    if (bits & kBaseMetafile)
        metafile_.SetName(base.c_str(), 0);
}

std::string PlotWindow::BuildTitle(const char* text, bool withNumber) const
{
    std::string prefix;
    // Without a text the file name leads the title, cut to 76 so that it takes at most 78
    // characters with the colon and space.
    if (!text && namedByFile_)
        prefix = FitStoredText(plotFile_.GetFileNamePart(), 76) + ": ";
    else if (text)
        prefix = FitStoredText(text, 78);
    const int number = diagrams.GetCurrentIndex() + 1;
    std::string d;
    if (withNumber && diagrams.Count() > 1 && number > 0)
        d = Numbered(", Diagramm %d", number);
    const std::string& name = Page().Settings().Name();
    size_t length = prefix.size() + name.size() + d.size() + 1;
    // The first saving is the short form of the number: ", Dgm 3" is five characters shorter than
    // ", Diagramm 3".
    if (length > kTitleSize && !d.empty()) {
        d = Numbered(", Dgm %d", number);
        length = prefix.size() + name.size() + d.size() + 1;
    }
    const long over = static_cast<long>(length) - static_cast<long>(kTitleSize);
    const long n = static_cast<long>(name.size());
    const long pl = static_cast<long>(prefix.size());
    if (over <= 0)
        return prefix + name + d;
    // Next the page name is shortened, if a useful part of it remains. A prefix of 10 and a name
    // of 79 without number give length 90, over 10: the name is cut to 65, and with the dots the
    // title has 78 characters.
    if (over < n - 6)
        return prefix + FitStoredText(name, static_cast<size_t>(n - over - 4)) + "..." + d;
    // Too little of the name would remain, so it is left out; o2 is what prefix and number alone
    // exceed the limit by.
    const long o2 = over - n;
    if (o2 <= 0)
        return prefix + d;
    if (o2 >= pl - 6)
        return d;
    // Leaves room for the dots and the number: a prefix of 78 with ", Dgm 2" is cut to 69, and 69
    // + 3 + 7 makes 79.
    return FitStoredText(prefix, 76 - d.size()) + "..." + d;
}

void PlotWindow::UpdateCaption(const char* text)
{
    if (HasFrame())
        SetFrameCaption(BuildTitle(text, true));
}

DiagError PlotWindow::DrawDiagrams()
{
    DiagError worst;
    const int current = diagrams.GetCurrentIndex();
    // The flag holds for one pass. It is taken and reset before drawing, so the next paint covers
    // the whole page again unless SelectDiagram sets it anew.
    const bool onlyCurrent = paintCurrentOnly;
    paintCurrentOnly = false;
    for (int i = diagrams.Count() - 1; i >= 0; --i) {
        Diagram* d = diagrams.GetDiagram(i);
        if (!d || (onlyCurrent && i != current))
            continue;
        // Outlines carry the diagram's number; mode 1 and 2 draw the
        // current diagram in full, -1 none.
        const bool outline = outlineMode < 0 || ((outlineMode == 1 || outlineMode == 2) && i != current);
        // 0 asks for the full drawing, so outlines pass the number counted from 1; index 0 would
        // otherwise not be told apart.
        worst.Merge(DrawDiagram(*d, &Page(), outline ? i + 1 : 0, false));
    }
    return worst;
}

// ---- view modes and settings

uint32_t PlotWindow::GetStateFlags() const
{
    // Bits 0 and 1 hold the outline mode, where -1 becomes 3, bits 2 to 4 the switches, bits 5 and
    // 6 the aspect mode. Outline mode -1 with the printable frame and aspect mode 1 gives 3 + 8 +
    // 32 = 43. SetStateFlags must keep the same layout.
    return (static_cast<uint32_t>(outlineMode) & 3) | (indexing ? 4u : 0u) | (showPrintable ? 8u : 0u) |
           (zoom ? 16u : 0u) | ((static_cast<uint32_t>(Page().Settings().aspectMode) & 3) << 5);
}

void PlotWindow::SetStateFlags(uint32_t flags)
{
    outlineMode = static_cast<int32_t>(flags & 3);
    // Undoes the masking of -1 to two bits.
    if (outlineMode == 3)
        outlineMode = -1;
    indexing = (flags & 4) != 0;
    showPrintable = (flags & 8) != 0;
    zoom = (flags & 16) != 0;
    Page().Settings().aspectMode = static_cast<int16_t>((flags >> 5) & 3);
}

void PlotWindow::ApplySettings(const PlotWinSettings& settings)
{
    Page().Settings().aspectMode = settings.aspectMode;
    indexing = settings.indexing != 0;
    showPrintable = settings.showPrintable != 0;
    templateRules = settings.templateRules;
    if (GetUndoDepth() == -1)
        SetUndoDepth(settings.maxUndoLevels);
}

PlotWinSettings PlotWindow::CollectSettings() const
{
    PlotWinSettings s;
    s.aspectMode = Page().Settings().aspectMode;
    s.indexing = indexing ? 1 : 0;
    s.showPrintable = showPrintable ? 1 : 0;
    s.templateRules = templateRules;
    // Passed on as it stands, including -1 while no depth has been set.
    s.maxUndoLevels = GetUndoDepth();
    return s;
}
