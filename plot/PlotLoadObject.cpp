// The plot window takes single objects of xdf files from the file
// information: data objects and curves as curves of the page, templates,
// axes into a group of the current diagram, diagrams, a whole page; or all
// (or the chosen) diagrams of a file.
#include <memory>
#include <string>
#include <vector>

#include "data/XdfEntryType.h"
#include "data/XtdDataFile.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagramDefaults.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotPageFile.h"
#include "plot/PlotWindow.h"

namespace {

// The values LoadObject tells its requests apart by: 0 together with kind 2 takes a single object,
// 2 is refused before the file is opened, and any other pair takes the file's diagrams.
constexpr int kLoadObject = 0;
constexpr int kCopyObject = 2;
constexpr int32_t kObjectKind = 2;
constexpr const char* kBadIndexText = "Ungültiger Objektindex!";
constexpr const char* kNoDiagramText = "Bitte zuerst ein Diagramm erzeugen!";
constexpr const char* kWrongTypeText = "Objekte dieses Typs können nicht in Plots aufgenommen werden!";
constexpr const char* kNoDiagramsText = "Die Datei enthält keine Diagramme!";

// The diagram record n of the file appended to the page under its name.
const char* AppendFileDiagram(PlotWindow& w, xdfile& f, int32_t n)
{
    // The pointer frees the diagram if reading fails, and the page stays as it was. After release
    // the page owns it.
    auto d = std::make_unique<Diagram>();
    std::string name;
    if (const char* error = ReadDiagram(f, n, *d, PlotFile::kEverything, &name, false))
        return error;
    w.AddDiagram(d.release(), true, name.c_str(), -1);
    return nullptr;
}

}  // namespace

const std::vector<int32_t>& PlotWindow::LoadableTypes()
{
    // Built on the first call and kept, so the reference stays valid. The list matches the cases
    // in LoadObject; a type added only here would end there with kWrongTypeText.
    static const std::vector<int32_t> types = {XdfPlot,     XdfDiagram, XdfAxis,  XdfCurve,
                                               XdfCurveTemplate, XdfStoreSet, XdfDataSet, XdfArray};
    return types;
}

Diagram* PlotWindow::NewDefaultDiagram(int type)
{
    return NewDiagramFromProfile(type, ND_Standard, nullptr);
}

bool PlotWindow::LoadObject(int what, int32_t kind, int32_t index, const std::string& path)
{
    if (what == kCopyObject)
        return false;
    XtdDataFile f;
    if (const char* error = f.Open(path.c_str(), 0)) {
        ShowFileError(path, error);
        return false;
    }
    const char* error = nullptr;
    bool taken = false;
    if (what != kLoadObject || kind != kObjectKind) {
        // The whole file: its diagrams, the chosen ones of several.
        const int32_t count = static_cast<int32_t>(f.CountEntries(XdfDiagram));
        std::vector<int32_t> chosen;
        if (count == 0)
            error = kNoDiagramsText;
        else if (count == 1)
            chosen = {0};
        else
            chosen = ChooseFileDiagrams(count, path);
        // Indices outside the file are passed over, while the first failing diagram ends the loop.
        // Diagrams appended before it stay, so an error can be shown and true still be returned.
        // An empty choice gives false without a message.
        for (int32_t n : chosen) {
            if (n < 0 || n >= count)
                continue;
            if ((error = AppendFileDiagram(*this, f, n)) != nullptr)
                break;
            taken = true;
        }
        if (taken)
            DiagramChanged(nullptr);
        (void)f.Close(false);
        if (error)
            ShowFileError(path, error);
        return taken;
    }

    // index counts the entries of all types, while the readers want the number within one type: if
    // entry 5 is the third curve, n is 2. A negative index or a free entry leads to -1 and the
    // error below.
    const uint16_t type = index >= 0 ? f.GetEntryType(static_cast<uint32_t>(index)) : static_cast<uint16_t>(XdfFree);
    const int32_t n = type != XdfFree ? f.GetOrdinal(index, type) : -1;
    // Set only by the data and curve cases; a curve without an error is what starts the common
    // step after the switch. In all other cases it stays null.
    std::unique_ptr<Curve> curve;
    std::string title;
    if (n < 0) {
        error = kBadIndexText;
    } else {
        switch (type) {
        case XdfArray:
        case XdfDataSet:
        case XdfStoreSet:
            curve = std::make_unique<Curve>(DT_2D);
            error = ReadDataObjectIntoCurve(f, n, type, *curve, &title);
            if (!error && !title.empty())
                curve->SetLegendText(title, 0);
            break;
        case XdfDiagram:
            error = AppendFileDiagram(*this, f, n);
            if (!error) {
                DiagramChanged(nullptr);
                taken = true;
            }
            break;
        case XdfAxis: {
            Diagram* d = GetCurrentDiagram();
            if (!d) {
                error = kNoDiagramText;
                break;
            }
            auto axis = std::make_unique<Axis>(d);
            if ((error = ReadAxis(f, n, *axis, nullptr)) != nullptr)
                break;
            axis->link = 0;
            const int32_t groups = d->Groups().Count();
            // Existing groups are 0 to groups - 1, and -2 asks for a new one: with two groups it
            // becomes 2, one past the last. Any other negative answer declines, and the axis is
            // freed.
            int32_t g = AskAxisGroup(groups, groups - 1);
            if (g == -2)
                g = groups;
            if (g < 0)
                break;
            // Recorded only after the question, so declining leaves no undo step behind.
            RecordUndo();
            error = d->PlaceAxis(std::move(axis), g);
            DiagramChanged(nullptr);
            taken = true;
            break;
        }
        case XdfCurve:
        case XdfCurveTemplate:
            curve = std::make_unique<Curve>();
            error = ReadCurve(f, n, *curve, &title, type == XdfCurveTemplate, false);
            break;
        case XdfPlot: {
            if (!QuerySave(kPlotLoadQuestion))
                break;
            PlotPageCounts counts;
            // The page record is read before ClearPage, so if that fails the old diagrams are
            // still there.
            if ((error = ReadPage(f, n, Page(), counts)) != nullptr)
                break;
            SetNamedByFile(true);
            UpdateCaption(nullptr);
            ClearPage();
            // The diagrams of a page lie in consecutive records: first = 4 with three diagrams
            // reads 4, 5 and 6. The first error ends the loop and the page keeps what it has got.
            for (int32_t i = 0; i < counts.diagrams && !error; ++i)
                error = AppendFileDiagram(*this, f, counts.first + i);
            DiagramChanged(nullptr);
            // Comes after DiagramChanged to have the last word: a page read completely is
            // unmodified, one cut short by an error is modified.
            SetModified(error != nullptr);
            taken = true;
            break;
        }
        default:
            error = kWrongTypeText;
            break;
        }
    }
    if (curve && !error) {
        // An empty page first gets a diagram of the curve's dimension.
        const bool wasEmpty = diagrams.Count() == 0;
        // Noted before the diagram is added, because the count is no longer 0 when the axes are to
        // be fitted. Any dimension other than 2 gets a 3D diagram.
        if (wasEmpty) {
            AddDiagram(NewDefaultDiagram(curve->form.dimension == 2 ? DT_2D : DT_3D), true, nullptr, -1);
            DiagramChanged(nullptr);
        }
        if (Diagram* d = GetCurrentDiagram()) {
            // The diagram takes over the curve, as its template or as its last curve. Axes are
            // fitted only in a diagram just made; one that was there before is not refitted. If
            // there is still no current diagram, the curve is freed and the result is false.
            RecordUndo();
            if (type == XdfCurveTemplate) {
                d->SetTemplateCurve(std::move(curve));
                SetModified(true);
            } else {
                d->AppendCurve(curve.release());
                if (wasEmpty)
                    d->FitAllAxes(true);
                DiagramChanged(nullptr);
            }
            taken = true;
        }
    }
    (void)f.Close(false);
    if (error)
        ShowFileError(path, error);
    return taken;
}
