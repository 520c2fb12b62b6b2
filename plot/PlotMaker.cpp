// Making a plot of the selected data sets (see PlotMaker.h).
#include "plot/PlotMaker.h"

#include <algorithm>
#include <vector>

#include "base/TextEncoding.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "diagram/AxisGroup.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"

namespace {

constexpr size_t kCurveTextSize = 100;

struct Chosen {
    // The zero-based position in the store; the plot's name uses index + 1.
    uint32_t index;
    // The selection word: flags in the low bits, the curve's colour number in the upper 16.
    uint32_t word;
    QuelmoData* set;
};

// The data axis of group g made usable, or made; the group's mask bit.
int PrepareGroup(Diagram& d, int g)
{
    // The data axis is direction 1 in a 2D diagram and direction 2 in the other types.
    const int dir = d.Type() == DT_2D ? 1 : 2;
    if (Axis* a = d.GetAxisAt(dir, g)) {
        // An axis found in the group is reused: its link is dropped, a type below AT_Linear is
        // raised to linear, and hidden labels get a side to stand on.
        a->link = 0;
        if (a->type < AT_Linear)
            a->SetType(AT_Linear, -1);
        if (!a->LabelsShown())
            a->SetSides(1, 0);
    } else {
        AxisSpec s;
        if (d.Type() == DT_2D) {
            s.Init(dir, g);
            d.AddAxis(s);
        } else {
            s.InitPlaced(dir, g);
            d.AddAxisFromTemplate(s);
        }
    }
    // Group 0 gives mask 1, group 2 gives mask 4.
    return 1 << g;
}

// The set as a curve of d with its title, layout, colour and labels.
bool AddSetCurve(Diagram& d, const Chosen& c, int mask, bool styled)
{
    QuelmoData& set = *c.set;
    // A copy leaves the set's arrays where they are and forgets the set.
    const bool byReference = (c.word & kPlotByReference) != 0;
    Curve* curve = d.AddDataSetCurve(set, mask, byReference, styled);
    if (!curve)
        return false;
    // The curve must not keep a pointer to a set whose data it only copied; only a curve by
    // reference stays tied to it.
    if (!byReference)
        curve->dataSet = nullptr;
    const std::string title = set.Title();
    curve->SetLegendText(title, 0);
    curve->SetTexts(FitStoredText("\\{" + title, kCurveTextSize));
    curve->ApplyLayout(set);
    // A word of 0x00050006 gives colour 5 and has both the shared-axes and the by-reference bit.
    curve->SetColor(static_cast<int>(c.word >> 16));
    if (set.HasDataLabels())
        curve->SetDataLabelParams(*set.DataLabels());
    if (d.Type() == DT_Contour)
        curve->InitContour(0);
    else
        curve->SetSymbol(set.symbol, set.symbolSize);
    return true;
}

}  // namespace

PlotWindow* MakePlot(PlotSelection& sets, int32_t target[2], const ColorPalette* palette, bool fromFile,
                     PlotMakerHost& host)
{
    std::vector<Chosen> chosen;
    int dimension = 2;
    // With fromFile the list stays empty, so a target window id then ends in null below, and
    // without one an empty 2D diagram is made for the file.
    if (!fromFile) {
        for (uint32_t n = 0; n < sets.StoreCount(); ++n) {
            const uint32_t word = sets.Word(n);
            QuelmoData* set = sets.Store()->GetSet(n);
            if (!(word & PSW_Selected) || !set)
                continue;
            chosen.push_back({n, word, set});
            // One set with Z values is enough to make the whole plot three-dimensional.
            if (set->HasZ())
                dimension = 3;
        }
    }
    PlotWindow* window = nullptr;
    Diagram* diagram = nullptr;
    int counter = 0;
    if (target[0] > 0) {
        if (chosen.empty())
            return nullptr;
        window = host.FindPlotWindow(target[0]);
        if (!window) {
            // window stays null here, so the code goes on as if no target had been given.
            host.ShowError("Ziel-Plot nicht gefunden - es wird ein neuer Plot erzeugt!");
            target[0] = 0;
        } else if (target[1] > 0) {
            diagram = window->diagrams.GetDiagram(target[1] - 1);
            if (!diagram) {
                host.ShowError("Ziel-Diagramm nicht gefunden - es wird ein neues Diagramm erzeugt!");
                target[1] = 0;
            } else if ((diagram->Type() == DT_2D ? 2 : 3) != dimension &&
                       host.Ask("Die Dimensionalität des Zieldiagramms passt nicht zu den Daten!\nSoll ein "
                                "neues Diagramm erzeugt werden?",
                                "Plotauswahl:")) {
                diagram = nullptr;
                target[1] = 0;
            }
            // New axis groups follow the target diagram's.
            if (diagram)
                counter = diagram->Groups().Count();
        }
    }
    std::unique_ptr<Diagram> made;
    if (!diagram) {
        // From here on exactly one case holds: made owns the new diagram, or diagram belongs to
        // the target window and made is null. A null from the dialog ends the call before any
        // curve is added.
        made = host.NewDiagram(dimension == 3 ? DT_3D : DT_2D);
        if (!made)
            return nullptr;
        diagram = made.get();
        // Group 0 is kept for the sets that share axes, so the others start at group 1. With three
        // sets of which only the second shares, the masks are 2, 1 and 4.
        if (std::any_of(chosen.begin(), chosen.end(), [](const Chosen& c) { return c.word & kPlotSharedAxes; }))
            counter = 1;
    }
    for (const Chosen& c : chosen) {
        int mask = 1;
        if (!(c.word & kPlotSharedAxes)) {
            // Once the groups run out, the remaining sets all go to the last one.
            mask = PrepareGroup(*diagram, std::min(counter, kMaxAxisGroups - 1));
            ++counter;
        }
        if (!AddSetCurve(*diagram, c, mask, made != nullptr)) {
            // The curves added so far stay, and the plot is finished with them.
            host.ShowError("Nicht genug Speicher für alle Kurven!");
            break;
        }
    }
    std::string error;
    if (made)
        error = diagram->FitAllAxes(true);
    if (window) {
        if (made) {
            // The window takes over the diagram; the pointer diagram is still used for nothing but
            // its error text, which was fetched before.
            window->AddDiagram(made.release(), true, nullptr, -1);
            target[1] = window->diagrams.Count();
        }
        window->DiagramChanged(nullptr);
        if (!error.empty())
            host.ShowError(error);
        return window;
    }
    // Without a target window the diagram is always a new one. The legend is copied before
    // ownership passes on, since the diagram need not outlive a failed NewPlotWindow.
    const std::string legend =
        chosen.size() == 1 && diagram->FirstCurve() ? diagram->FirstCurve()->legend.text : std::string();
    window = host.NewPlotWindow(std::move(made));
    if (!window)
        return nullptr;
    target[1] = 1;
    if (palette)
        window->Page().Settings().SetPalette(palette);
    if (!chosen.empty()) {
        std::vector<int> numbers;
        for (const Chosen& c : chosen)
            numbers.push_back(static_cast<int>(c.index) + 1);
        window->Page().Settings().SetName(PlotNameOfSets(window->Page().Settings().Name(), numbers, legend));
        window->UpdateCaption(nullptr);
    }
    if (!error.empty())
        host.ShowError(error);
    // The file is loaded last, into a window that already has its palette.
    if (fromFile)
        host.LoadPlotInto(*window);
    return window;
}
