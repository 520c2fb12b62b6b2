// The data view's display selection (see DiagrDialog.h).
#include "plotwin/DiagrDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QPushButton>

#include "data/DataSetStore.h"
#include "data/SelectionWords.h"
#include "plot/DataWindow.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "ui/ColorEdit.h"
#include "ui/DialogCatalog.h"
#include "ui/MessageBoxes.h"
#include "plotwin/DataWidget.h"
#include "data/QuelmoData.h"


namespace {

// Lets the user choose which sets a data view shows and how. The dialog edits its own words in
// panel_ and selection_, and the view changes just in Apply, which both Übernehmen and OK run. A
// word per set carries the marking and the style bits; TakeWords brings them into the panel and
// GiveWords takes them back before the view receives them. The check box for own settings switches
// between the view's styles and those derived from the sets' layouts with the client's palette.
constexpr char kCaption[] = "Datensatzauswahl:";
constexpr char kNoneMarked[] = "Es sind keine Datensätze markiert - ausgewählte Datensätze anzeigen?";
constexpr char kCloseUnmarked[] = "Es ist kein Datensatz zur Anzeige markiert - Auswahl trotzdem abschließen?";
constexpr char kNoSuitable[] = "Kein Datensatz ist für die grafische Darstellung geeignet!";

DialogDescr DiagrDialogDescr()
{
    DialogDescr d;
    d.helpTopic = DiagrIds::kHelpTopic;
    return d;
}

SelectionPanelIds PanelIds()
{
    SelectionPanelIds p{};
    p.list = DiagrIds::kList;
    p.mark = DiagrIds::kMark;
    p.markText = "&Ausgewählte Datensätze markieren zur Anzeige mit:";
    p.colour = DiagrIds::kColour;
    p.paletteText = "&Palette";
    p.preview = DiagrIds::kPreview;
    p.all = DiagrIds::kAll;
    p.marked = DiagrIds::kMarked;
    p.invert = DiagrIds::kInvert;
    p.shown = DiagrIds::kShown;
    p.allText = "A&lle";
    return p;
}

// The data views show the sets of the program's one store.
DataSetStore* StoreOf(DataWindow& view)
{
    // The cast is unchecked, so a view over another kind of store must not be given to this
    // dialog.
    return static_cast<DataSetStore*>(view.Store());
}

}  // namespace

// view and clientPalette are kept as references and must outlive the dialog.
DiagrDialog::DiagrDialog(QWidget* parent, DataWindow& view, const ColorPalette& clientPalette, bool allowMixedShapes)
    : HDialog(parent, DiagrDialogDescr()),
      view_(view),
      clientPalette_(clientPalette),
      selection_(view),
      panel_(*this, StoreOf(view), PanelIds()),
      allowMixedShapes_(allowMixedShapes)
{
    setWindowTitle(ToQ("Daten und Optionen für Datenansicht wählen"));
    auto* main = new QVBoxLayout(this);
    panel_.Build(main,
                 {{DiagrIds::kLine, "&Kurve", PSW_Line, false},
                  {DiagrIds::kSymbol, "&Symbol", PSW_Symbols, false},
                  {DiagrIds::kLabels, "&Datenpunktbeschriftung", PSW_DataLabels, false}},
                 0, nullptr, nullptr);
    own_ = new QCheckBox(ToQ("&Eigene Einstellungen für die Datenansicht"), this);
    AddCtrl(own_, DiagrIds::kOwn);
    main->addWidget(own_);
    main->addLayout(AddButtonRow({{IDOK, "OK"},
                                  {CM_APPLY, "&Übernehmen"},
                                  {CM_RESTORE, "&Rücksetzen"},
                                  {IDCANCEL, "Abbrechen"},
                                  {CM_HELPBUTTON, "&Hilfe"}}));
}

void DiagrDialog::SetupWindow()
{
    HDialog::SetupWindow();
    ownSettings_ = view_.Own();
    panel_.TakeWords(selection_);
    panel_.Palette() = view_.Printable().Window().Page().Settings().Palette();
    own_->setChecked(ownSettings_);
    // The words and the palette have to be in the panel before Fill builds the list. A list
    // without a suitable set ends the dialog at once as if cancelled.
    if (panel_.Fill() == 0) {
        ErrorBox(this, kNoSuitable);
        Destroy(IDCANCEL);
        return;
    }
    panel_.Update(true);
}

// Runs after the box was switched. Unticked, it rebuilds the styles from the layouts; ticked, it
// returns to the view's own styles if it had them at the last apply. If it had none, the present
// words stay as the starting point.
void DiagrDialog::OwnSettingsChanged()
{
    if (!own_->isChecked()) {
        // Every word from the set's layout again, in the client's palette.
        PlotSelection fresh(view_.Store());
        for (size_t i = 0; i < panel_.Words().size(); ++i) {
            fresh.MoveTo(static_cast<int32_t>(i));
            // A number without a valid set keeps its old word, so the positions in the list do not
            // shift.
            if (!fresh.IsValid())
                continue;
            fresh.UpdateWord();
            const uint32_t marked = panel_.Words()[i] & kWordMarked;
            // The style comes from the fresh word but the marking from the panel: a set marked by
            // the user stays marked even if the fresh word is unmarked, and the reverse.
            panel_.Words()[i] = (fresh.CurrentWord() & ~kWordMarked) | marked;
        }
        panel_.Palette() = clientPalette_;
    } else if (ownSettings_) {
        selection_ = view_;
        panel_.TakeWords(selection_);
        panel_.Palette() = view_.Printable().Window().Page().Settings().Palette();
    }
    panel_.Update(true, true);
}

// False means that nothing was handed over, and through CanClose it also keeps the dialog open.
// The questions all come before the first change to the view.
bool DiagrDialog::Apply(bool closing)
{
    if (panel_.Colour()->Commit() == 0)
        return false;
    const bool rowsSelected = !panel_.SelectedKeys().empty();
    bool askClose = true;
    // The user has selected rows but marked none, so it is unclear whether they are meant to be
    // shown.
    if (rowsSelected && panel_.MarkBox()->checkState() != Qt::Checked && !panel_.AnyMarked()) {
        bool viewShowsSets = false;
        for (uint32_t i = 0; i < view_.WordCount(); ++i)
            viewShowsSets = viewShowsSets || view_.IsShown(i);
        if (!viewShowsSets) {
            // A view that shows nothing yet gets the selected rows marked without a question. A
            // result above 0 from ApplyMark stops the apply.
            if (panel_.ApplyMark(true, allowMixedShapes_, true) > 0)
                return false;
            askClose = false;
        } else if (!panel_.selectionChanged) {
            // The list is as applied last: only the close question.
        } else {
            // Yes marks the selected rows, No goes on with nothing marked, and Cancel returns to
            // the dialog. After Yes or No the closing question is left out, since the user has
            // just answered.
            const int answer = AppPrompts().MessageBox(this, kNoneMarked, kCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            askClose = false;
            if (answer == IDYES && panel_.ApplyMark(true, allowMixedShapes_, true) > 0)
                return false;
        }
    }
    // Asked on OK but not on Übernehmen, where an empty choice can still be corrected.
    if (askClose && closing && !panel_.AnyMarked() &&
        AppPrompts().MessageBox(this, kCloseUnmarked, kCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    ownSettings_ = own_->isChecked();
    // The panel's words must be in selection_ before the view takes it, or the view would receive
    // the previous state.
    panel_.GiveWords(selection_);
    view_.ApplySelection(selection_, panel_.Palette(), ownSettings_);
    view_.Redraw();
    // From here the list counts as applied, so a following OK does not ask about the same rows
    // again.
    panel_.selectionChanged = false;
    return true;
}

bool DiagrDialog::CanClose()
{
    return Apply(true);
}

void DiagrDialog::HandleCommand(int id, int code, QObject* sender)
{
    // The panel gets each command first; what it handles does not reach the cases below.
    if (panel_.HandleCommand(id, code, allowMixedShapes_, true))
        return;
    switch (id) {
    case DiagrIds::kShown: {
        std::vector<int32_t> keys;
        // The index of a word in the view serves as the key of its row in the list.
        for (uint32_t i = 0; i < view_.WordCount(); ++i)
            if (view_.IsShown(i))
                keys.push_back(static_cast<int32_t>(i));
        panel_.SelectKeys(keys);
        panel_.selectionChanged = true;
        panel_.Update(true);
        return;
    }
    case DiagrIds::kOwn:
        OwnSettingsChanged();
        return;
    case CM_APPLY:
        (void)Apply(false);
        return;
    case CM_RESTORE:
        // The view holds what was applied last, so after an Übernehmen this returns to that state
        // and not to the one at opening.
        selection_ = view_;
        panel_.TakeWords(selection_);
        panel_.selectionChanged = false;
        panel_.Update(true);
        return;
    default:
        HDialog::HandleCommand(id, code, sender);
    }
}

int RunDisplaySelection(QWidget* parent, DataWindow& view, const ColorPalette& clientPalette)
{
    DiagrDialog dialog(parent, view, clientPalette, true);
    return dialog.Execute();
}

namespace {

// A data view over two curves of its own, for the sample.
class SampleViews : public DataViewClient {
public:
    const ColorPalette& ViewPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    ColorPalette palette;
};

// The constant exists so that its initialisation enters the sample in the dialog list at program
// start. views is declared before view because the widget refers to it and must be destroyed
// first.
[[maybe_unused]] const bool kListedDiagrDialog = ListDialog("display_selection_17025", [](QWidget* p) {
    DataSetStore& store = SampleCurveSets();
    SampleViews views;
    DataWidget view(nullptr, &store, views, -1);
    (void)RunDisplaySelection(p, view.Core(), views.palette);
});

}  // namespace
