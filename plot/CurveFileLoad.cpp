// The loading paths from files into curves (see CurveFileLoad.h).
#include "plot/CurveFileLoad.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "data/AsciiFile.h"
#include "data/UnknownFile.h"
#include "data/XdfEntryType.h"
#include "data/xdfile.h"
#include "plot/CurveCommands.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "plot/PlotWindow.h"

namespace {

// The first two values select the entry types that LoadXdf counts and reads. The third is the
// entry key by which it picks, among the data sets, those it offers for 3D.
constexpr uint16_t kCurveRecord = 20;
constexpr uint16_t kDataSetRecord = 14;
constexpr uint16_t kGridSetKey = 30000;

// The element type given to Init1D must stay Double, because the loop writes through a double
// pointer. An empty vector makes an array of size 0 and writes nothing.
void FillValues(Arry& a, const std::vector<double>& v)
{
    a.Init1D(ArryElemType::Double, static_cast<uint32_t>(v.size()));
    for (uint32_t i = 0; i < v.size(); ++i)
        *reinterpret_cast<double*>(a.Elem1D(i)) = v[i];
}

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// Z is left out for a 2D set, so whatever that array holds cannot turn the result into 3D. The
// loaders treat a result of 0 as data of no usable form.
int ValuesDimension(const d2DSet& s)
{
    return ShapeKindOf(GetSetShape(&s.X, &s.Y, s.Is2D() ? nullptr : &s.Z));
}

// Fills the next curve from out's arrays after the dimension check.
const char* TakeChecked(DataToCurve& out, int dim, const char* title, const char* texts, std::string& error)
{
    if (!out.CheckDimension(dim, error))
        return error.c_str();
    // The empty text is not null, so a calling loop stops, but error stays empty and
    // LoadFileIntoCurves shows no message.
    if (!out.target)
        return "";
    const char* e = out.Take(title, texts);
    if (e)
        error = e;
    return e;
}

// Offers either the curve records or the data sets of the file in a list and passes the chosen
// ones on one at a time through TakeChecked. A failure ends the loop but keeps the curves already
// made, so a positive result and a filled error can come back together.
int LoadXdf(PlotWindow& w, CurveLoadUi& ui, const std::string& path, DataToCurve& out, std::string& error)
{
    xdfile f;
    if (const char* e = f.Open(path.c_str(), 0)) {
        error = e;
        return 0;
    }
    const std::string name = FileNameOf(path);
    const int single = out.Remaining() == 1;
    const uint32_t curves = f.CountEntries(kCurveRecord);
    const uint32_t sets = f.CountEntries(kDataSetRecord);
    bool useCurves = curves > 0;
    // The question appears only when both kinds exist in different numbers. With 3 curves and 5
    // sets the user decides, with 3 and 3 the curve records are used unasked, and without curves
    // the data sets are offered.
    if (curves > 0 && curves != sets)
        useCurves = w.Ask("Die Datei enthält neben anderen Daten auch Kurven. Datensatzauswahl auf Kurvenobjekte "
                          "beschränken?\n(Kurven, die Daten referenzieren, stehen sonst nicht zur Auswahl!)",
                          w.BuildTitle(name.c_str(), true), false) == PlotAnswer::Yes;
    ListChoice choice;
    choice.rows = ChoiceRows::Texts;
    choice.caption = name;
    choice.multiple = !single;
    char buf[64];
    if (useCurves) {
        for (uint32_t i = 0; i < curves; ++i) {
            std::snprintf(buf, sizeof buf, "Kurve %u", i + 1);
            choice.texts.push_back(buf);
        }
        choice.prompt = single ? "Kurve, aus der der Datensatz gelesen werden soll:"
                               : "Kurven, aus denen die Daten gelesen werden sollen, aus&wählen:";
        if (!w.ChooseFromList(choice))
            return 0;
        int skipped = 0;
        for (int32_t i : choice.chosen.Items()) {
            Curve c(DT_2D);
            if (const char* e = ReadCurve(f, i, c, nullptr, false, false)) {
                error = e;
                break;
            }
            const int dim = ShapeKindOf(c.Shape()) == 3 ? 3 : 2;
            // Without a target, or with one made for this data, a curve of the wrong dimension is
            // passed over and the rest still load. While wantedDimension is 0 nothing is skipped
            // here. For a target that was there before, the decision is left to the check in
            // TakeChecked.
            if ((!out.target || out.madeTarget) && out.wantedDimension != 0 && dim != out.wantedDimension) {
                ++skipped;
                continue;
            }
            // The arrays belong to c, which lives only for this pass, so the curve has to be taken
            // before the pass ends.
            out.SetArrays(c.RawArray(0), c.RawArray(1), dim == 3 ? c.RawArray(2) : nullptr, 0);
            std::string text;
            c.GetTextString(0, text);
            if (TakeChecked(out, dim, c.legend.text.c_str(), text.c_str(), error))
                break;
        }
        // Skipped curves are reported only when no other error is waiting, so the first real
        // failure keeps its own text.
        if (skipped > 0 && error.empty())
            error = kDimensionError;
        return out.curvesMade;
    }

    // Data sets: 2D sets all, for 3D only the grid sets.
    const uint32_t grids = f.CountDataSets(kGridSetKey);
    // An existing target dictates the dimension, and anything but DT_2D counts as 3. Without a
    // target the wanted dimension applies, and 0 leaves the decision to the contents of the file.
    int dim = out.target ? (out.target->Type() == DT_2D ? 2 : 3) : out.wantedDimension;
    if (dim == 0) {
        // No grid sets gives 2 and nothing but grid sets gives 3. A mixture, such as 2 grids among
        // 5 sets, asks the user with 3 preset.
        dim = grids == 0 ? 2 : 3;
        if (grids > 0 && grids < sets) {
            dim = 3;
            if (!ui.AskDimension(name, dim))
                return 0;
        }
    }
    if (!out.target || out.madeTarget) {
        if (out.wantedDimension == 0)
            out.wantedDimension = dim;
        else if (out.wantedDimension != dim)
            return 0;
    }
    // Maps list rows back to entry indices, which differ once sets are left out. Grid sets at
    // entries 1 and 4 become rows 0 and 1, yet are labelled "Datensatz 2" and "Datensatz 5".
    std::vector<int32_t> offered;
    for (uint32_t i = 0; i < sets; ++i)
        if (dim == 2 || f.GetEntryKey(static_cast<int32_t>(i), kDataSetRecord) == kGridSetKey)
            offered.push_back(static_cast<int32_t>(i));
    if (offered.empty()) {
        error = "Die Datei enthält keine geeigneten Datensätze!";
        return 0;
    }
    for (int32_t i : offered) {
        std::snprintf(buf, sizeof buf, "Datensatz %d", i + 1);
        choice.texts.push_back(buf);
    }
    const char* dims = dim == 3 ? "3D-" : "";
    std::snprintf(buf, sizeof buf, single ? "Welcher %sDatensatz soll gelesen werden?"
                                          : "%sDatensätze, die gelesen werden sollen, aus&wählen:",
                  dims);
    choice.prompt = buf;
    if (!w.ChooseFromList(choice))
        return 0;
    out.Set2D(dim == 2);
    for (int32_t row : choice.chosen.Items()) {
        // The row indexes offered directly, so a number outside the list is ignored.
        if (row < 0 || row >= static_cast<int32_t>(offered.size()))
            continue;
        std::string title;
        // The set is read into out itself, so its arrays are already in place when TakeChecked
        // fills the curve.
        if (const char* e = f.ReadDataSet(offered[static_cast<size_t>(row)], out, -1, &title, nullptr)) {
            error = e;
            break;
        }
        if (TakeChecked(out, dim, title.c_str(), title.c_str(), error))
            break;
    }
    return out.curvesMade;
}

// Lets the text import fill out and turns the result into a single request to TakeChecked.
int LoadText(CurveLoadUi& ui, const std::string& path, DataToCurve& out, std::string& error)
{
    AsciiFile reader;
    if (const char* e = reader.Open(path.c_str(), 0)) {
        error = e;
        return 0;
    }
    TextImportSettings& settings = GetDefaultTextImportOptions();
    XFileData owner;
    owner.SetName(path.c_str(), 0);
    // settings is a reference to options that are also used elsewhere, while owner is a local
    // object. The former pointer must therefore be put back before any return, on failure too, or
    // the options would keep the address of a dead object.
    XFileData* before = settings.owner;
    settings.owner = &owner;
    settings.flags &= ~0x80000000u;
    std::string importError;
    const bool ok = ImportTextData(reader, out, settings, ui.TextUi(), &importError);
    settings.owner = before;
    if (!ok) {
        error = importError;
        return 0;
    }
    // A matrix gets plain indices as its axes: a Z of 3 by 4 values receives X 0, 1, 2 and Y 0, 1,
    // 2, 3. This must come before the dimension is determined, which looks at all three arrays.
    if (settings.layout == TextMatrix && out.Z.Rank() >= 2) {
        std::vector<double> x, y;
        for (uint32_t i = 0; i < out.Z.GetDimSize(0); ++i)
            x.push_back(i);
        for (uint32_t j = 0; j < out.Z.GetDimSize(1); ++j)
            y.push_back(j);
        FillValues(out.X, x);
        FillValues(out.Y, y);
    }
    const int dim = ValuesDimension(out);
    if (dim == 0) {
        error = kDimensionError;
        return 0;
    }
    TakeChecked(out, dim, nullptr, nullptr, error);
    return out.curvesMade;
}

// The arrays an import filled (empty ones for a record without a target).
const d2DSet& ArraysOf(const SheetImport& sheet)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const d3DSet none;
    return sheet.target ? *sheet.target : none;
}

// A result of 0 becomes one curve from the local value set. A positive result is a field, whose
// use the user chooses before SplitSheetField carries it out.
int LoadSheet(CurveLoadUi& ui, const std::string& path, DataToCurve& out, std::string& error)
{
    d3DSet values;
    SheetImport sheet(&values);
    const int result = ui.ImportSheetRange(path, sheet);
    if (result < 0)
        return 0;
    if (result == 0) {
        const int dim = ValuesDimension(values);
        if (dim == 0) {
            error = kDimensionError;
            return 0;
        }
        out.SetArrays(&values.X, &values.Y, dim == 3 ? &values.Z : nullptr, 0);
        std::string title;
        // When the sheet yields no texts to join, the name of the source serves as the title.
        if (sheet.JoinTexts(title, " vs. ", true) == 0)
            sheet.CopySourceName(title);
        TakeChecked(out, dim, title.c_str(), nullptr, error);
        return out.curvesMade;
    }
    SheetFieldOptions& options = SheetFieldSettings();
    const int answer = ui.AskSheetField(options, result, SheetFieldKeepAllowed(sheet, result));
    if (answer == SFA_CANCEL)
        return 0;
    return SplitSheetField(sheet, result, answer, options, out, ui, error);
}

}  // namespace

SheetFieldOptions& SheetFieldSettings()
{
    // The dialog works on this one object by reference, so the choices of one load are the
    // starting values of the next.
    static SheetFieldOptions options;
    return options;
}

bool SheetFieldKeepAllowed(const SheetImport& sheet, int result)
{
    return SheetFieldLine3DAllowed(sheet, result);
}

// Keeps the field as one 3D curve or 3D line, or cuts it into one 2D curve per row or column.
int SplitSheetField(const SheetImport& sheet, int result, int answer, const SheetFieldOptions& options,
                    DataToCurve& out, CurveLoadUi& ui, std::string& error)
{
    const d2DSet& values = ArraysOf(sheet);
    if (answer == SFA_FIELD || answer == SFA_LINE3D) {
        std::string title;
        if (sheet.JoinTexts(title, " vs. ", true) == 0)
            sheet.CopySourceName(title);
        if (answer == SFA_FIELD) {
            out.SetArrays(&values.X, &values.Y, &values.Z, 0);
        } else {
            const SheetField f(values.Z);
            const int axis = f.Line3DAxis();
            if (axis < 0) {
                error = "Die Daten haben eine ungegeignete Form!";
                return 0;
            }
            Arry xyz[3];
            for (uint32_t k = 0; k < 3; ++k)
                f.Line(axis == 1, k, xyz[k]);
            out.SetArrays(&xyz[0], &xyz[1], &xyz[2], 0);
        }
        TakeChecked(out, 3, title.c_str(), nullptr, error);
        return out.curvesMade;
    }

    // Split by rows or columns; the first row or column may be X, else the
    // import's own X.
    SheetSplit plan = PlanSheetSplit(sheet, result, answer == SFA_ROWS, options.firstAsX, true);
    const SheetField f(values.Z);
    int filled = 0;
    // Remembers the starting curve, since targetCurve is rewritten during the loop.
    const int32_t first = out.targetCurve;
    if (first < 0)
        out.targetCurve = DataToCurve::kAppendAll;
    bool overwrite = false;
    for (uint32_t j = plan.first; j < plan.end; ++j) {
        if (first >= 0 && j > plan.first) {
            if (j == plan.first + 1 && out.target && out.target->GetCurve(first + 1)) {
                const int choice = ui.AskSplitTargets();
                if (choice == SSA_CANCEL)
                    return filled > 0 ? 1 : 0;
                overwrite = choice == SSA_OVERWRITE;
            }
            const int32_t next = first + static_cast<int32_t>(j - plan.first);
            if (overwrite && out.target && out.target->GetCurve(next)) {
                out.targetCurve = next;
                // The count starts anew for each overwritten curve, so curvesMade cannot serve as
                // the total here; filled does.
                out.curvesMade = 0;
            } else {
                out.targetCurve = DataToCurve::kAppendAll;
            }
        }
        Arry y;
        f.Line(plan.byRows, j, y);
        out.SetArrays(&plan.x, &y, nullptr, 0);
        if (TakeChecked(out, 2, plan.titles[j - plan.first].c_str(), nullptr, error))
            break;
        ++filled;
    }
    return filled;
}

int LoadFileIntoCurves(PlotWindow& w, CurveLoadUi& ui, const std::string& path, int kind, int diagramIndex,
                       int32_t target)
{
    DataToCurve out(w.diagrams.GetDiagram(diagramIndex), target);
    // Called with a TargetKind value, which is negative while there is no target, hence both -3
    // and 3 for a 3D diagram. The parameter hides the outer kind, which is the file kind.
    out.makeDiagram = [&w](int kind) -> Diagram* {
        return w.AddNewDiagram(new Diagram(kind == -3 || kind == 3 ? DT_3D : DT_2D));
    };
    // If either of these two bits is set, all others are dropped before the comparison: 0x41
    // becomes 0x40. A kind without them stays as it is.
    if (kind & 0xC0)
        kind &= 0xC0;
    std::string error;
    int filled = 0;
    if (kind == FileKindXdf)
        filled = LoadXdf(w, ui, path, out, error);
    else if (kind == FileKindExcel)
        filled = LoadSheet(ui, path, out, error);
    else if (kind == FileKindText)
        filled = LoadText(ui, path, out, error);
    else
        error = "Ungeeignetes oder unbekanntes Dateiformat!";
    // Independent of the error below: after a partial load the diagram is refreshed and the
    // message shown as well.
    if (filled > 0)
        w.DiagramChanged(nullptr);
    if (!error.empty())
        w.ShowError(FileNameOf(path) + " :\n\n" + error, "Fehler beim Laden");
    return filled;
}
