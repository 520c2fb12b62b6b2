// The data view's curves: the rebuild from the shown sets, the choice of the
// diagram type, the curve styles from the words and layouts, and the data
// selection dialog's result.
#include "plot/DataWindow.h"

#include <cstdlib>

#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"

namespace {

// Turns the selection words of the store's sets into the curves of one diagram and keeps the two
// in step. Rebuild deletes the curves, lets BuildPass add one per shown set and, if the diagram
// type does not suit them, chooses a type and runs the pass once more; styles, caption and dialogs
// follow. Curve k belongs to the k-th shown set in store order, and the style code and SetOfCurve
// rely on that when they count through the words. A change of the shown sets therefore has to be
// followed by Rebuild, and drawingStopped also serves as the mark that one is due.
constexpr uint32_t kLayoutBits = PSW_Symbols | PSW_Line | PSW_DataLabels;
// The upper half of a word holds the colour number, so a word of 0x00050000 plus layout bits means
// colour 5.
constexpr uint32_t kStyleBits = kLayoutBits | 0xFFFF0000u;

QuelmoData* NextSet(const QuelmoData* set)
{
    return static_cast<QuelmoData*>(set->next);
}

} // namespace

DataWindow::DataWindow(DiagPrnWin& window, DDataHead* store, DataViewHost& host, int32_t mask)
    : PlotSelection(store), window_(window), host_(host)
{
    TakeClientPalette();
    Refresh(0);
    if (mask != -1 && store) {
        uint32_t i = 0;
        // With mask 0 no set passes the test, so the view starts empty. The words are only marked
        // here; the curves come with the first Rebuild in Setup.
        for (QuelmoData* set = store->First(); set; set = NextSet(set), ++i)
            if ((set->flags & static_cast<uint32_t>(mask)) && set->GetShapeKind() != 0)
                WordAt(i) |= PSW_Selected;
    }
    diagram().SetLegendOptions(3, 0, 0, 1, kDiagNoColor);
    window_.options |= DPO_DateLabels;
    window_.drawingStopped = mask == 0;
    askSelection_ = mask == 0;
}

void DataWindow::Setup()
{
    if (!(window_.options & DVO_AutoLayoutDone))
        ApplyDiagramType(true);
    Rebuild();
    // Rebuild leaves drawing stopped when it built no curve. It is released here so that an empty
    // view draws as well.
    window_.drawingStopped = false;
    if (askSelection_) {
        // Cleared before the command is posted, so a second Setup does not ask again.
        askSelection_ = false;
        host_.PostCommand(7203);
    }
}

// Moves the selection's current position to set n as a side effect. UpdateWord, which takes no
// index, then works on that same set.
uint32_t& DataWindow::WordAt(uint32_t n)
{
    MoveTo(static_cast<int32_t>(n));
    return CurrentWord();
}

void DataWindow::TakeClientPalette()
{
    window_.Window().Page().Settings().SetPalette(&host_.ClientPalette());
}

void DataWindow::DeleteCurves()
{
    Diagram& d = diagram();
    // Deleting from the end leaves the indices of the remaining curves unchanged.
    while (d.CurveCount() > 0)
        d.DeleteCurve(d.CurveCount() - 1);
}

int DataWindow::BuildPass(bool automatic, bool& retype, bool& redraw)
{
    Diagram& d = diagram();
    int count = 0;
    // Starts as true in automatic mode and falls to false at the first set whose kind equals the
    // diagram's dimension. A 3D diagram that meets nothing but 2D sets thus keeps it true, and
    // Rebuild goes back to 2D.
    retype = automatic;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NextSet(set), ++i) {
        uint32_t& word = WordAt(i);
        if (!(word & PSW_Selected))
            continue;
        const int kind = set->GetShapeKind();
        if (kind < 2) {
            // A set that gets no curve also loses its shown bit, here and when AddCurve fails.
            // Otherwise the count of shown sets would run ahead of the curve index and later
            // styles would land on the wrong curve.
            word &= ~PSW_Selected;
            continue;
        }
        const int dimension = d.Type() == DT_2D ? 2 : 3;
        if (kind > dimension && automatic) {
            retype = true;
            // The negative result means an aborted pass; the extra 1 keeps it negative when no
            // curve was built yet. With two curves done and a set of kind 3 in a 2D diagram it is
            // -3, and the caller has to delete those two curves.
            return -(count + 1);
        }
        if (kind == dimension)
            retype = false;
        // The curve gets the addresses of the set's own arrays, so it must be rebuilt when the set
        // goes away.
        Curve* c = d.AddCurve(&set->X, &set->Y, kind == 3 ? &set->Z : nullptr, 1, false, false);
        if (!c) {
            word &= ~PSW_Selected;
            continue;
        }
        c->Data()->dataSetNumber = static_cast<int32_t>(i);
        c->dataSet = set;
        c->ApplyLayout(*set);
        if (*set->Title())
            c->SetLegendText(set->Title(), 2);
        else
            c->SetLegendText("D" + std::to_string(i + 1), 2);
        if (d.Type() == DT_Contour && kind == 3) {
            c->InitContour(0);
            c->SetSurfaceMode(0, false);
        }
        if (set->flags & DSF_Changed)
            redraw = true;
        ++count;
    }
    return count;
}

void DataWindow::Rebuild()
{
    // Drawing is held back while curves are deleted and added; the final value is set from the
    // count below.
    window_.drawingStopped = true;
    DeleteCurves();
    // Fixed limits also switch off the automatic choice, since a new type would not fit axes the
    // user has set.
    const bool automatic = typeCommand == DVT_Automatic && !(window_.options & DPO_FixedLimits);
    bool retype = false, redraw = false;
    int count = BuildPass(automatic, retype, redraw);
    // A pass that met a set of more dimensions than the diagram has, or that
    // found no set of the diagram's own, chooses the type anew and runs again.
    if (count < 0 || (count > 0 && retype)) {
        DeleteCurves();
        ApplyDiagramType(true);
        window_.options &= ~DVO_AutoLayoutDone;
        redraw = true;
        // The retype result of this second pass is not looked at, so there is at most one
        // repetition.
        count = BuildPass(automatic, retype, redraw);
        if (count < 0)
            count = -count;
    }
    if (count > 0) {
        if (!(window_.options & DPO_FixedLimits))
            window_.FitAxes(false);
        // An automatic legend appears from two curves on; a single curve hides it.
        if (window_.options & DVO_AutoLegend)
            diagram().ShowLegend(count > 1 ? 1 : 0);
    }
    // Styles and caption come after the passes because BuildPass may have cleared shown bits, and
    // both read them.
    ApplyCurveStyles();
    UpdateTitle(false);
    window_.drawingStopped = count <= 0;
    host_.RefreshDialogs();
    if (redraw)
        Redraw();
}

int DataWindow::ChooseDiagramType()
{
    switch (typeCommand) {
    case DVT_2D:
        return DT_2D;
    case DVT_3D:
        return DT_3D;
    case DVT_Contour:
        return DT_Contour;
    default:
        break;
    }
    // Automatic choice: one shown set of kind 3 is enough for a 3D diagram. A contour diagram
    // comes only from its own command.
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set; set = NextSet(set), ++i)
        if (IsShown(i) && set->GetShapeKind() == 3)
            return DT_3D;
    return DT_2D;
}

// Pins the command to the diagram's present type when that differs from what would be chosen. An
// automatic view with 2D sets whose diagram is a contour becomes DVT_Contour; if the types agree,
// automatic stays.
void DataWindow::UpdateTypeCommand()
{
    const int type = diagram().Type();
    if (type == ChooseDiagramType())
        return;
    typeCommand = type == DT_3D ? DVT_3D : type == DT_Contour ? DVT_Contour : DVT_2D;
}

bool DataWindow::ApplyDiagramType(bool force)
{
    Diagram& d = diagram();
    const int type = ChooseDiagramType();
    const int old = d.Type();
    if (!force && type == old)
        return false;
    // The axis type codes are read before ChangeType so that logarithmic axes can be restored on
    // the new diagram.
    int codes[3];
    for (int dir = 0; dir < 3; ++dir)
        codes[dir] = window_.GetAxisTypeCode(dir, -1);
    window_.ChangeType(type);
    // A logarithmic Z of a 3D view is the logarithmic Y of the 2D view.
    if (type != old && (type == DT_2D || old == DT_2D))
        std::swap(codes[1], codes[2]);
    const int dims = type == DT_2D ? 2 : 3;
    for (int dir = 0; dir < dims; ++dir)
        if (codes[dir] > 0)
            window_.SetAxisType(dir, -1, 1);
    if (type == DT_2D)
        for (int dir = 0; dir < 2; ++dir)
            if (Axis* a = d.GetAxisAt(dir, 0))
                a->sides[0].grid = -0.01;
    if (host_.LegendDialogOpen() && (window_.options & (DVO_AutoLayoutDone | DVO_AutoLegend)) ==
                                        (DVO_AutoLayoutDone | DVO_AutoLegend))
        d.SetLegendPos(0.995, 0.995, 0x50);
    host_.MarkModified();
    return true;
}

// The command is kept even if the diagram type stays the same, for instance when automatic is
// chosen and would give the present type anyway; nothing is rebuilt then.
void DataWindow::SetTypeCommand(int32_t id)
{
    typeCommand = id;
    if (!ApplyDiagramType(false))
        return;
    Rebuild();
    // Rebuild does not touch fixed limits, so the axes are fitted here once for the new type.
    if (window_.options & DPO_FixedLimits)
        window_.FitAxes(false);
    Redraw();
}

void DataWindow::ApplyCurveStyles()
{
    Diagram& d = diagram();
    const bool own = Own();
    int ci = 0;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NextSet(set), ++i) {
        const uint32_t word = WordAt(i);
        if (!(word & PSW_Selected) || set->GetShapeKind() <= 0)
            continue;
        // The curve index advances for shown sets only, which keeps it in step with the order in
        // which BuildPass added the curves.
        Curve* c = d.GetCurve(ci++);
        if (!c)
            break;
        if (word & PSW_DataLabels) {
            // Own settings do not take the set's label parameters; the labels are merely switched
            // on.
            if (set->DataLabels() && !own)
                c->SetDataLabelParams(*set->DataLabels());
            else
                c->ShowDataLabels(true);
        } else {
            c->ShowDataLabels(false);
        }
        const bool line = (word & PSW_Line) != 0;
        c->ShowLine(line);
        c->SetSurfaceMode(line && d.Type() != DT_Contour ? 3 : 0, true);
        const int symbol = std::abs(static_cast<int>(set->symbol));
        // The sign carries the visibility and the amount the symbol: a stored -4 becomes 4 with
        // the bit set and -4 without it, so the choice of symbol survives hiding.
        c->SetSymbol((word & PSW_Symbols) ? symbol : -symbol, 0);
        c->SetColors(set->colors);
        // Must follow SetColors, so that the colour number of the word wins over the one in the
        // set's colours. With own settings the two may differ.
        c->SetColor(static_cast<int>(word >> 16));
    }
}

void DataWindow::ApplySelection(PlotSelection& chosen, const ColorPalette& palette, bool own)
{
    window_.SetOptions(DVO_OwnSettings, own);
    bool redraw = false;
    if (!own)
        host_.SetViewPalette(palette);
    else if (window_.Window().Page().Settings().SetPalette(&palette))
        redraw = true;
    // Has to run before the words change. Otherwise an automatic 2D view that newly gets a 3D set
    // would see a difference between type and choice and be pinned to 2D.
    UpdateTypeCommand();
    bool shownChanged = false, layoutChanged = false;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NextSet(set), ++i) {
        chosen.MoveTo(static_cast<int32_t>(i));
        const uint32_t wanted = chosen.IsValid() ? chosen.CurrentWord() : kNewWord;
        uint32_t& word = WordAt(i);
        if ((word ^ wanted) & PSW_Selected)
            shownChanged = true;
        word = (word & ~PSW_Selected) | (wanted & PSW_Selected);
        // With own settings the wanted style goes into this view's word and the sets stay
        // untouched. Without them it goes into the set's layout, and the words follow from there.
        if (own) {
            word = (word & ~kStyleBits) | (wanted & kStyleBits);
            continue;
        }
        // Brings the word up to date with the set's layout first, so the comparison finds just
        // what the dialog changed.
        UpdateWord();
        if ((word ^ wanted) & kStyleBits) {
            layoutChanged = true;
            set->ShowLine((wanted & PSW_Line) != 0);
            set->ShowSymbols((wanted & PSW_Symbols) != 0);
            set->ShowDataLabels((wanted & PSW_DataLabels) != 0);
            set->colors.colorNumber = static_cast<int16_t>(wanted >> 16);
        }
    }
    host_.MarkModified();
    if (shownChanged)
        window_.drawingStopped = true;
    if (own) {
        if (window_.drawingStopped)
            Rebuild();
        else
            ApplyCurveStyles();
        Redraw();
        return;
    }
    if (layoutChanged) {
        // The notice reaches this view too.
        host_.NotifyDisplayChanged(-1);
        return;
    }
    const bool differs = Refresh(window_.drawingStopped ? 0 : 1);
    if (window_.drawingStopped) {
        Rebuild();
        Redraw();
    } else if (differs || redraw) {
        ApplyCurveStyles();
        Redraw();
    }
}

// Marks the word only; the caller has to run Rebuild to get the curve.
bool DataWindow::ShowSet(int32_t n)
{
    if (n < 0 || static_cast<uint32_t>(n) >= StoreCount())
        return false;
    QuelmoData* set = SetAt(static_cast<uint32_t>(n));
    if (!set || set->GetShapeKind() == 0)
        return false;
    ShowWord(static_cast<uint32_t>(n));
    return true;
}

void DataWindow::ShowWord(uint32_t n)
{
    uint32_t& word = WordAt(n);
    if (!(word & PSW_Selected)) {
        UpdateWord();
        // Set after UpdateWord, so the shown bit holds whatever that call writes into the word.
        WordAt(n) |= PSW_Selected;
    }
}

void DataWindow::HideAll()
{
    SetAllFlags(PSW_Selected, 0);
}

int DataWindow::SetShownSets(const int32_t* list, int count, int code)
{
    // 1012 empties the selection first and then adds the listed sets just as 1010 does.
    if (code == 1012)
        HideAll();
    int taken = 0;
    for (int k = 0; k < count; ++k) {
        const int32_t n = list[k];
        // Unusable entries are skipped and not counted: the list {0, 9} in a store of three sets
        // gives at most 1.
        if (n < 0 || static_cast<uint32_t>(n) >= StoreCount())
            continue;
        QuelmoData* set = SetAt(static_cast<uint32_t>(n));
        if (!set || set->GetShapeKind() == 0)
            continue;
        if (code == 1011)
            WordAt(static_cast<uint32_t>(n)) &= ~PSW_Selected;
        else
            ShowWord(static_cast<uint32_t>(n));
        ++taken;
    }
    host_.MarkModified();
    Rebuild();
    Redraw();
    return taken;
}

// With sets 0, 2 and 5 shown, curve 1 gives 2. The answer holds while the words are those the
// curves were built from, so ask before changing a shown bit.
int32_t DataWindow::SetOfCurve(int curve)
{
    if (curve < 0)
        return -1;
    int ci = 0;
    uint32_t i = 0;
    for (QuelmoData* set = Store() ? Store()->First() : nullptr; set && i < StoreCount(); set = NextSet(set), ++i) {
        if (!IsShown(i) || set->GetShapeKind() <= 0)
            continue;
        if (ci++ == curve)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void DataWindow::SetDisplayChanged(int32_t n)
{
    bool changed = false;
    if (n >= 0) {
        if (static_cast<uint32_t>(n) >= StoreCount() || !IsShown(static_cast<uint32_t>(n)))
            return;
        QuelmoData* set = SetAt(static_cast<uint32_t>(n));
        if (!set || set->GetShapeKind() <= 0)
            return;
        // Own settings keep their word; the curve is restyled from it all the same.
        if (!Own())
            UpdateWord();
        changed = true;
    } else {
        // The short circuit matters: with own settings Refresh must not run, as it would replace
        // the view's words by the layouts.
        changed = Own() || Refresh(window_.drawingStopped ? 0 : 1);
    }
    if (window_.drawingStopped) {
        Rebuild();
        Redraw();
    } else if (changed) {
        ApplyCurveStyles();
        Redraw();
    }
}
