// The handlers of the plot window's "&Kurven" menu: they choose curves and
// ask their questions here, and leave the work to the curve commands of the
// diagram model (diagram/CurveCommands.h).
#include <QCheckBox>
#include <QRadioButton>
#include <fcntl.h>
#include <unistd.h>

#include "base/IndexList.h"
#include "data/FileIo.h"
#include "data/UnknownFile.h"
#include "plot/CurveCommands.h"
#include "plot/CurveFileLoad.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "diagram/SelectionRows.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagLists.h"
#include "plotwin/DiagramTemplate.h"
#include "plotwin/PlotCurveHost.h"
#include "plotwin/PlotWidget.h"
#include "plotwin/PlotWindowCommands.h"
#include "ui/DragListData.h"
#include "ui/DragListDialog.h"
#include "ui/HDragList.h"
#include "ui/InputDialogs.h"
#include "ui/ListSelDialog.h"
#include "ui/RadioGroup.h"

namespace {

// Turns a menu id into a change of the current diagram. CmCurve fetches that diagram and the
// view's PlotCurveHost, answers the short commands itself and hands the larger ones to the helpers
// above it. A helper asks its questions first and returns early when one is cancelled, then
// changes the diagram and reports it with DiagramChanged, or with SetModified where only the
// template curve changes. Open data editors belong to the host, so they are closed through it
// before a file replaces a curve's data. The kind of the last new curve, the reference choice and
// the symbol scale are remembered in the shared CurveSettings().
constexpr const char* kNoCurves = "Es sind keine (geeigneten) Kurven vorhanden!";
constexpr int kNewCurveHelp = 4540;
constexpr int kCurveOrderResource = 4580;

// The list model of the curve order dialog.
class CurveSort : public DragListData {
public:
    CurveSort(PlotWidget& view, Diagram& d) : view_(view), d_(d) {}
    void Fill(HDragList& list) override
    {
        for (const std::string& row : CurveOrderRows(d_))
            list.addItem(ToQ(row));
    }
    bool Notify(HDragList*) override
    {
        // No recorded move means nothing to do, and false tells the caller that the diagram was
        // left alone.
        if (Results().empty())
            return false;
        // The moves are handed over in the order they were recorded, since each one may refer to
        // positions that an earlier one has shifted.
        std::vector<std::pair<int32_t, int32_t>> moves;
        for (const DragResult& r : Results())
            moves.emplace_back(r.from, r.to);
        ApplyCurveMoves(d_, moves);
        // Marks name a curve by its index, which may mean another curve after the reordering, so
        // marks on curves and polynomials are dropped before the redraw.
        view_.UnmarkIf(&d_, DOK_Curve | DOK_Polynomial, -1);
        view_.DiagramChanged(nullptr);
        // Without this the next notification would apply the same moves a second time.
        ClearResults();
        return true;
    }

private:
    PlotWidget& view_;
    Diagram& d_;
};

// Dialog 2660 "Neue Kurve erzeugen": the kinds, the curve list and "&Daten
// nur referenzieren" for a copy.
class NewCurveDialog : public ListSelDialog {
public:
    NewCurveDialog(QWidget* parent, IndexList& result, const ListGenerator& rows, ListSelRadioDescr& descr)
        : ListSelDialog(parent, Descr(), result, rows, descr)
    {
        setWindowTitle(ToQ("Neue Kurve erzeugen"));
        // The position of a text is the kind number that NewCurve evaluates: 0 and 1 make a blank
        // curve, 2 copies an existing one. Both places must change together.
        static const char* const kKinds[] = {"2D - &Kurve", "3D - K&urve", "&Vorhandene Kurve kopieren"};
        for (int i = 0; i < 3; ++i)
            if (QRadioButton* b = Radio()->Button(i))
                b->setText(ToQ(kKinds[i]));
        if (auto* box = qobject_cast<QCheckBox*>(Item(IDC_LISTSEL_CHECK)))
            box->setText(ToQ("&Daten nur referenzieren"));
    }

private:
    // Static because it runs while the base class is being constructed, when the dialog's own
    // members do not exist yet.
    static DialogDescr Descr()
    {
        DialogDescr d;
        d.helpTopic = kNewCurveHelp;
        d.resourceId = 2660;
        return d;
    }
};

void ShowNoCurves(PlotWidget& view)
{
    view.ShowError(kNoCurves, "Fehler in " + view.BuildTitle(nullptr, true));
}

void NewCurve(PlotWidget& view, Diagram& d)
{
    // A reference to the shared settings, so the choices stored below preselect the next call's
    // dialog.
    CurveCommandSettings& s = CurveSettings();
    ListSelRadioDescr descr;
    // The list and the check box are open for a copy only (outside the
    // blank kinds 0 and 1).
    descr.flags = LSF_CHECK_OUTSIDE | LSF_SINGLE;
    descr.choices = 3;
    descr.check = s.newCurveReference ? 1 : 0;
    // Bits 0 and 1 stand for the two blank kinds. Together with LSF_CHECK_OUTSIDE this ties the
    // list and the check box to kind 2.
    descr.ruleMask = 3;
    const int defaultKind = d.Type() == DT_2D ? 0 : 1;
    if (d.CurveCount() == 0) {
        // Without curves there is nothing to copy, so only bits 0 and 1 are enabled; 7 adds bit 2
        // for the copy.
        descr.enabledMask = 3;
        descr.chosen = static_cast<int16_t>(defaultKind);
    } else {
        descr.enabledMask = 7;
        // Only the copy is remembered as a preselection; a blank kind follows the diagram. If the
        // last choice was kind 1 and this diagram is DT_2D, kind 0 is preselected, but a last
        // choice of 2 stays 2.
        descr.chosen = static_cast<int16_t>(s.newCurveKind == 2 ? 2 : defaultKind);
    }
    IndexList chosen;
    CurveListGenerator rows(d, CLM_ALL, 0);
    NewCurveDialog dialog(&view, chosen, rows, descr);
    if (dialog.Execute() != IDOK)
        return;
    // Stored as soon as the dialog is confirmed, even if no curve comes of it below.
    s.newCurveKind = descr.chosen;
    s.newCurveReference = descr.check != 0;
    Curve* made = nullptr;
    if (descr.chosen == 2) {
        // The list may come back empty although the copy was chosen; the command then ends without
        // a message.
        const Curve* source = chosen.Count() > 0 ? d.GetCurve(chosen.At(0)) : nullptr;
        if (!source)
            return;
        made = d.AppendCopyOf(*source, s.newCurveReference);
    } else {
        made = AddBlankCurve(d, descr.chosen);
    }
    if (!made) {
        view.ShowError("Es konnte keine Kurve erzeugt werden!", view.BuildTitle(nullptr, true));
        return;
    }
    view.DiagramChanged(nullptr);
    ApplyTemplateRules(d, view.templateRules, &view.Page());
    if (descr.chosen != 2) {
        PlotCurveHost& host = PlotCurveHost::Of(view);
        // The editor is opened by position, so this relies on the new curve being the last one in
        // the diagram.
        EditCurveData(view, host, d, d.CurveCount() - 1);
        // Must follow EditCurveData, because the host registers a new curve only if it already has
        // an editor. The registration lets a cancelled editor remove the blank curve again.
        host.EditingNewCurve(*made);
    }
}

void LoadCurveFromFile(PlotWidget& view, Diagram& d)
{
    int curve = -1;
    if (!view.ChooseCurve(&curve, "Kurve, deren Daten ersetzt werden sollen, aus&wählen:", nullptr))
        return;
    PlotCurveHost& host = PlotCurveHost::Of(view);
    // Comes before the file question: if an editor refuses to close, the command stops here. If
    // the file question is cancelled afterwards, the editors are already closed.
    if (!CloseCurveEditors(host, &d, curve))
        return;
    FileQuestion q = view.PlotFileQuestion("Datensatz in eine Kurve laden",
                                           "Diagramme (*.dgm)|*.dgm|Datensätze (*.xdf)|*.xdf|Alle Dateien (*.*)|*.*|",
                                           OFN_FILEMUSTEXIST);
    q.filterIndex = 2;
    q.defaultExt = "xdf";
    const FileAnswer a = AppPrompts().OpenFiles(&view, q);
    if (a.files.empty())
        return;
    const std::string& path = a.files.front();
    // The file is opened only to find out its kind and closed again at once; the loader gets the
    // path and opens it for itself. If it cannot be opened, the kind is FileKindNone and
    // LoadFileIntoCurves is still called, so failures are left to that function.
    UnknownFile probe;
    const int fd = OpenRegularFile(path.c_str(), false);
    const int kind = fd >= 0 ? int{probe.DetectKind(fd, path.c_str())} : int{FileKindNone};
    if (fd >= 0)
        ::close(fd);
    LoadFileIntoCurves(view, host, path, kind, view.diagrams.GetCurrentIndex(), curve);
}

void TemplateFromCurve(PlotWidget& view, Diagram& d)
{
    int curve = -1;
    if (!view.ChooseCurve(&curve, "Kurve, die als Vorlage für neue Kurven dienen soll, aus&wählen:",
                          "Kurvenvorlage"))
        return;
    d.MakeTemplateFrom(curve);
    // No existing curve changes its look, so the window is marked as modified without a
    // DiagramChanged.
    view.SetModified(true);
}

void TemplateFromFile(PlotWidget& view, Diagram& d)
{
    XFileData file;
    // The diagram read is a temporary source owned here. It is destroyed at the end with whatever
    // has not been moved out of it.
    std::unique_ptr<Diagram> read(
        LoadDiagramFromFile(&view, file, "Kurvenvorlage laden (*.dgm)", PlotFile::kCurves | PlotFile::kTemplate, -1));
    if (!read)
        return;
    const std::string name = file.GetFileNamePart() ? file.GetFileNamePart() : "";
    if (!read->TemplateCurve() && read->CurveCount() == 0) {
        view.ShowError("Das Diagramm enthält keine Kurvenvorlage und keine Kurve!", name);
        return;
    }
    ListChoice choice;
    choice.rows = ChoiceRows::Curves;
    choice.diagram = read.get();
    // The list offers the file's template curve only if there is one, and then preselects it. Its
    // key is the curve count, one past the last curve.
    choice.mode = read->TemplateCurve() ? CLM_WITH_TEMPLATE : CLM_ALL;
    choice.preselect = read->TemplateCurve() ? read->CurveCount() : 0;
    choice.caption = name;
    choice.prompt = "Quelle für die Kurvenvorlage auswählen:";
    if (!view.ChooseFromList(choice) || choice.chosen.Count() < 1)
        return;
    const int key = choice.chosen.At(0);
    // With three curves in the file, key 3 means its template curve and keys 0 to 2 mean curves. A
    // curve has to be detached first, because the target diagram takes ownership and the source is
    // about to be destroyed.
    if (key == read->CurveCount())
        Diagram::MergeFrom(*read, d, PlotFile::kTemplate);
    else if (Curve* c = read->DetachCurve(key))
        d.SetTemplateCurve(std::unique_ptr<Curve>(c));
    view.SetModified(true);
}

void ApplyTemplate(PlotWidget& view, Diagram& d)
{
    if (d.CurveCount() == 0 || !d.TemplateCurve())
        return;
    const std::vector<int> curves = view.ChooseCurves(
        "Kurven, auf die die Vorlage für neue Kurven angewendet werden soll, auswählen:", CLM_ALL,
        "Kurvenvorlage anwenden");
    for (int i : curves)
        if (Curve* c = d.GetCurve(i)) {
            // The template would overwrite the curve's groupMask, so it is saved and put back;
            // everything else the template sets stays.
            const int16_t mask = c->form.groupMask;
            d.ApplyTemplateTo(*c, i);
            c->form.groupMask = mask;
            ApplyTemplateRules(d, view.templateRules, &view.Page());
        }
    // One notification after the loop covers all curves, and none is sent if the selection was
    // empty or cancelled.
    if (!curves.empty())
        view.DiagramChanged(nullptr);
}

void StyleCommand(PlotWidget& view, Diagram& d, int id)
{
    view.RecordUndo();
    Diagram* current = view.GetCurrentDiagram();
    if (!current)
        return;
    // This only opens the colour picker. The colour is applied later, when the pick arrives in
    // PlotCurveHost::CmBorderColor.
    if (id == 6793) {
        PlotCurveHost::Of(view).ShowBorderColors();
        return;
    }
    int64_t value = 0;
    // Only this command carries a value, the percentage entered from 1 to 10000; the other ids
    // reach StyleAllCurves with 0.
    if (id == 6790) {
        int32_t percent = CurveSettings().symbolScale;
        IntInputDialog dialog("Stile aller Kurven ändern:", "Symbolgröße skalieren in %", &percent, 1, 10000, 0,
                              &view);
        if (dialog.Execute() != IDOK)
            return;
        CurveSettings().symbolScale = percent;
        value = percent;
    }
    StyleAllCurves(*current, id, value);
    view.DiagramChanged(nullptr);
}

}  // namespace

// Passes the answer on: false means that an editor stays open, and the caller must then leave the
// curve alone.
bool PlotWidget::CloseCurveEditorsAsked(int i, int curve)
{
    return CloseCurveEditors(PlotCurveHost::Of(*this), diagrams.GetDiagram(i), curve);
}

// Closes the editors without asking, for callers that have settled the question already; -1 stands
// in place of a single curve's index.
void PlotWidget::DropCurveEditors(int i)
{
    CloseCurveEditorsNow(PlotCurveHost::Of(*this), diagrams.GetDiagram(i), -1);
}

void PlotWindowCommands::CmCurve(int id, int, QObject*)
{
    Diagram* d = view_.GetCurrentDiagram();
    if (!d)
        return;
    PlotCurveHost& host = PlotCurveHost::Of(view_);
    const bool noCurves = d->CurveCount() == 0;
    switch (id) {
    case 6837:
    case 6838: {
        int index = -1;
        DiagObjRef ref;
        // Each id asks its own question, and a cancelled one falls through to the last branch,
        // which returns with the current mark unchanged.
        if (id == 6837 && view_.ChooseCurve(&index, "Kurve, die markiert werden soll, aus&wählen:", nullptr))
            ref.Set(DOK_Curve, index, 0);
        else if (id == 6838 && view_.SelectAxis(&index, "Achse, die markiert werden soll, aus&wählen:", nullptr))
            ref.Set(DOK_Axis, index, 0);
        else
            return;
        view_.MarkObject(ref, true);
        view_.View().Sync();
        return;
    }
    case 6680:
        // The marked index is compared with the curve count before use, so a mark beyond the last
        // curve is ignored.
        if (const DiagObjRef* m = view_.GetMarkedObject(); m && m->kind == DOK_Curve && m->index < d->CurveCount())
            EditCurveData(view_, host, *d, m->index);
        return;
    case 6713: {
        // With two or more curves the user is asked; otherwise index 0 is taken without a
        // question.
        int curve = d->CurveCount() >= 2 ? -1 : 0;
        if (curve < 0 && !view_.ChooseCurve(&curve, "Kurve, die bearbeitet werden soll, aus&wählen:", nullptr))
            return;
        EditCurveData(view_, host, *d, curve);
        return;
    }
    case 6714:
        // The redraw depends on the result of the exchange, so a selection that changes nothing
        // causes none.
        if (!noCurves &&
            ExchangeCurvesXY(*d, view_.ChooseCurves("Kurven, in denen X und Y vertauscht werden soll, aus&wählen:")))
            view_.DiagramChanged(nullptr);
        return;
    case 6715:
    case 6716:
    case 6717:
    case 6718:
    case 6719:
    case 6746: {
        if (noCurves) {
            ShowNoCurves(view_);
            return;
        }
        // The order of the tests matters: 6717 and 6746 are taken out first, id <= 6716 then
        // leaves 6715 and 6716, and the last branch gets 6718 and 6719. Testing 6746 later would
        // send a deletion into the export.
        if (id == 6717) {
            DereferenceCurves(view_, host,
                              view_.ChooseCurves("Kurven, deren Daten de-referenziert werden sollen, aus&wählen:",
                                                 CLM_REFERENCING));
        } else if (id == 6746) {
            DeleteCurves(view_, host, view_.ChooseCurves("Kurven, die gelöscht werden sollen, aus&wählen:"));
        } else if (id <= 6716) {
            ReplaceByDataSets(view_, host,
                              view_.ChooseCurves("Kurven, deren Daten ersetzt werden sollen, aus&wählen:"), id == 6716);
        } else {
            ExportCurves(view_, host, view_.ChooseCurves("Kurven, deren Daten exportiert werden sollen, aus&wählen:"),
                         id == 6718);
        }
        return;
    }
    case 6720:
    case 6721: ReplaceByCurve(view_, host, id == 6721); return;
    case 6722: LoadCurveFromFile(view_, *d); return;
    case 6747: NewCurve(view_, *d); return;
    case 6749: {
        // An order needs at least two curves.
        if (d->CurveCount() < 2)
            return;
        CurveSort sort(view_, *d);
        sort.flags |= DragListData::Immediate;
        DragListDialog dialog(&view_, &sort, "Reihenfolge, in der die Kurven  übereinander liegen, ordnen:",
                              kCurveOrderResource + 1);
        dialog.Execute();
        return;
    }
    case 6770: TemplateFromCurve(view_, *d); return;
    case 6771: TemplateFromFile(view_, *d); return;
    case 6772: ApplyTemplate(view_, *d); return;
    case 6773:
        // From here on ApplyTemplate and command 6780 do nothing until a new template is set.
        d->SetTemplateCurve(nullptr);
        view_.SetModified(true);
        return;
    case 6780:
        // Applies the rules switched by 6775 to 6779 to the diagram, which the switching itself
        // does not do.
        if (d->TemplateCurve()) {
            ApplyTemplateRules(*d, view_.templateRules, &view_.Page());
            view_.DiagramChanged(nullptr);
        }
        return;
    case 6775:
    case 6776:
    case 6777:
    case 6778:
    // Each id flips one bit: 6777 gives 1 << 2, so it turns the rule with value 4 on or off.
    case 6779: view_.templateRules ^= static_cast<uint16_t>(1u << (id - 6775)); return;
    case 6782:
        view_.indexing = !view_.indexing;
        view_.Invalidate(true);
        return;
    default:
        // Ids outside 6785 to 6793 that have no case above are silently ignored.
        if (id >= 6785 && id <= 6793)
            StyleCommand(view_, *d, id);
        return;
    }
}
