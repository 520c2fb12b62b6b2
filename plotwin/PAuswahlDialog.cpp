// The plot selection (see PAuswahlDialog.h).
#include "plotwin/PAuswahlDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SelectionWords.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "plot/PlotMaker.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/DMDIChild.h"
#include "shell/WindowQueries.h"
#include "ui/ColorEdit.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/HColorDialog.h"
#include "ui/IdxListBox.h"
#include "ui/MessageBoxes.h"
#include "ui/SelectionClient.h"


namespace {

// Lets the user mark data sets as plot curves and hands them to a builder callback together with
// the target plot and diagram. Each set has a 32 bit word with its colour number in the upper half
// and flags below. The panel takes the words from selection_ when the window is set up and gives
// them back before each call of the builder. Apply serves both the button and closing, while
// LoadFromFile calls the same builder with its last argument true.
constexpr char kCaptionPAuswahlDialog[] = "Datensatzauswahl:";
constexpr char kNoneMarkedPAuswahlDialog[] = "Es sind keine Datensätze markiert - ausgewählte Datensätze plotten?";
constexpr char kCloseUnmarkedPAuswahlDialog[] = "Es ist kein Datensatz zum Plotten ausgewählt - Auswahl trotzdem abschließen?";
constexpr char kIgnoreSelection[] = "Aktuelle Auswahl ignorieren und Plot aus einer Datei laden?";
constexpr char kNoSuitablePAuswahlDialog[] = "Kein Datensatz ist für die grafische Darstellung geeignet!";

DialogDescr PAuswahlDialogDescr()
{
    DialogDescr d;
    d.helpTopic = PAuswahlIds::kHelpTopic;
    return d;
}

SelectionPanelIds PAuswahlDialogPanelIds()
{
    SelectionPanelIds p{};
    p.list = PAuswahlIds::kList;
    p.mark = PAuswahlIds::kMark;
    p.markText = "&Ausgewählte Datensätze für den Plot markieren";
    p.colour = PAuswahlIds::kColour;
    p.paletteText = "<< Pale&tte";
    p.preview = PAuswahlIds::kPreview;
    p.all = PAuswahlIds::kAll;
    p.marked = PAuswahlIds::kMarked;
    p.invert = PAuswahlIds::kInvert;
    p.shown = 0;
    p.allText = "All&e";
    return p;
}

}  // namespace

// Rebuilds the layout made by the base class: the two target lists are taken out and placed again
// with captions below the panel, and further buttons join the existing row. The words are set
// here, before SetupWindow passes them to the panel.
PAuswahlDialog::PAuswahlDialog(QWidget* parent, DataSetStore& store, PlotBuilder build, bool allowMixedShapes)
    : PlotSelDialog(parent, PAuswahlDialogDescr(), target_),
      store_(store),
      build_(std::move(build)),
      selection_(&store),
      panel_(*this, &store, PAuswahlDialogPanelIds()),
      allowMixedShapes_(allowMixedShapes)
{
    setWindowTitle(ToQ("Plotkurven auswählen"));
    // The cast and the lookup below rely on the base class using a vertical layout whose last item
    // is the button row. The row is fetched before the new part is inserted at the top.
    auto* main = static_cast<QVBoxLayout*>(layout());
    main->removeWidget(Plots());
    main->removeWidget(Diagrams());
    QLayout* buttons = main->itemAt(main->count() - 1)->layout();
    auto* top = new QVBoxLayout;
    // Both radio buttons stand for the same bit, kPlotSharedAxes, and differ in the last member.
    const WordBox radios[2] = {{PAuswahlIds::kLeft, "&links", kPlotSharedAxes, false}, {PAuswahlIds::kNewAxis, "&neue Achse", kPlotSharedAxes, true}};
    panel_.Build(top, {{PAuswahlIds::kCopy, "als &Kopie", kPlotByReference, true}}, PAuswahlIds::kAxisGroup, "Bezugsachse", radios);
    auto* targets = new QHBoxLayout;
    for (auto [list, text] : {std::pair<QListWidget*, const char*>{Plots(), "Plo&t:"}, {Diagrams(), "Dia&gramm:"}}) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(ToQ(text), this);
        LabelField(label, list);
        list->setMaximumHeight(90);
        column->addWidget(label);
        column->addWidget(list);
        targets->addLayout(column);
    }
    top->addLayout(targets);
    main->insertLayout(0, top, 1);
    // If the last item is not a box layout the cast gives null and these four buttons are not
    // made.
    if (auto* row = qobject_cast<QBoxLayout*>(buttons)) {
        row->insertWidget(0, AddButton(PAuswahlIds::kLoadFile, "Daten aus einer Datei laden"));
        row->addWidget(AddButton(CM_APPLY, "&Übernehmen"));
        row->addWidget(AddButton(CM_RESTORE, "&Rücksetzen"));
        row->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    }
    // Each set's colour at first is that of its curve layout.
    uint32_t i = 0;
    // The index runs along with the linked list, and the loop ends at whichever gives out first.
    for (QuelmoData* set = store.First(); set && i < store.SetCount(); set = static_cast<QuelmoData*>(set->next), ++i) {
        selection_.MoveTo(static_cast<int32_t>(i));
        // The whole word is replaced: colour number 5 gives 0x00050000 plus the shared axes bit,
        // and other flags are dropped.
        if (selection_.IsValid())
            selection_.CurrentWord() = (static_cast<uint32_t>(static_cast<uint16_t>(set->colors.colorNumber)) << 16) |
                                       kPlotSharedAxes;
    }
    connect(Plots(), &QListWidget::currentRowChanged, this, [this] { UpdatePalette(); });
}

void PAuswahlDialog::SetupWindow()
{
    PlotSelDialog::SetupWindow();
    panel_.TakeWords(selection_);
    // Without a single suitable set the words still go back and the builder is still called before
    // the message appears and the dialog ends as cancelled.
    if (panel_.Fill() == 0) {
        panel_.GiveWords(selection_);
        (void)build_(selection_, target_, own_, false);
        ErrorBox(this, kNoSuitablePAuswahlDialog);
        Destroy(IDCANCEL);
        return;
    }
    panel_.Update(true);
    ProfileSection section(GetProductKey(), "Plot");
    // The custom colours must be in own_ before UpdatePalette copies a palette into the panel.
    HColorDialog::LoadCustomColors(own_, &section, "RGB%d");
    UpdatePalette();
    panel_.MarkBox()->setFocus();
}

// Shows the colours of the plot the curves will go to. Key 0 is the row for a new plot, so it
// keeps the dialog's own palette, as does a key without an open plot window. The panel gets a copy
// and leaves the plot's palette unchanged.
void PAuswahlDialog::UpdatePalette()
{
    const ColorPalette* palette = &own_;
    const int32_t key = Plots()->GetSelKey();
    if (ClientQueries* client = ClientQueriesOf(parentWidget()); client && key > 0)
        if (auto* frame = dynamic_cast<PlotFrame*>(client->PlotWindowById(key)))
            palette = &frame->PlotView()->Page().Settings().Palette();
    panel_.Palette() = *palette;
    panel_.Colour()->UpdateTextColor();
}

// Returns false when the dialog should stay as it is. After a successful Apply without closing,
// the targets are read again and the marks cleared, ready for another plot.
bool PAuswahlDialog::Apply(bool closing)
{
    // The base version is named explicitly; the dialog's own CanClose would lead straight back
    // here.
    if (!PlotSelDialog::CanClose() || panel_.Colour()->Commit() == 0)
        return false;
    const bool rowsSelected = !panel_.SelectedKeys().empty();
    // The question comes up when rows were selected but nothing was marked, which suggests the
    // marking was forgotten.
    if (panel_.selectionChanged && rowsSelected && panel_.MarkBox()->checkState() != Qt::Checked &&
        !panel_.AnyMarked()) {
        const int answer = AppPrompts().MessageBox(this, kNoneMarkedPAuswahlDialog, kCaptionPAuswahlDialog, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        // Yes marks the selected rows, and a result above 0 stops here before anything is built.
        // No goes on without marks.
        if (answer == IDYES && panel_.ApplyMark(true, allowMixedShapes_, false) > 0)
            return false;
        panel_.selectionChanged = false;
    } else if (closing && panel_.selectionChanged && !panel_.AnyMarked() &&
               AppPrompts().MessageBox(this, kCloseUnmarkedPAuswahlDialog, kCaptionPAuswahlDialog, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return false;
    }
    // The builder reads selection_, so the panel's words must be back in it first.
    panel_.GiveWords(selection_);
    (void)build_(selection_, target_, panel_.Palette(), false);
    if (closing)
        return true;
    // Building may have brought a plot window to the front.
    activateWindow();
    RefreshTargets();
    // Clears the mark alone; colour and the other flags stay for the next plot.
    for (uint32_t& w : panel_.Words())
        w &= ~kWordMarked;
    panel_.MarkBox()->setCheckState(Qt::Unchecked);
    panel_.selectionChanged = false;
    panel_.Update(false);
    return true;
}

// Fills the plot list again and restores both choices from target_, which the builder receives as
// a pointer and may have changed. The plot is selected before the diagrams are filled in. Without
// a selection client the list has just the row for a new plot.
void PAuswahlDialog::RefreshTargets()
{
    Plots()->ClearRows();
    Plots()->Add("<Neuen Plot erzeugen>", 0);
    if (SelectionClient* client = TheSelectionClient())
        client->ListWindowsFor(*Plots(), 2, 0);
    Plots()->SelectKey(target_[0]);
    FillDiagrams();
    Diagrams()->SelectKey(target_[1]);
}

// Makes the same checks as Apply, then asks before passing over marked sets. The dialog stays open
// afterwards.
void PAuswahlDialog::LoadFromFile()
{
    if (!PlotSelDialog::CanClose() || panel_.Colour()->Commit() == 0)
        return;
    if (panel_.AnyMarked() &&
        AppPrompts().MessageBox(this, kIgnoreSelection, kCaptionPAuswahlDialog, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    panel_.GiveWords(selection_);
    (void)build_(selection_, target_, panel_.Palette(), true);
}

// Closing applies the selection, so a refusal there keeps the dialog open.
bool PAuswahlDialog::CanClose()
{
    return Apply(true);
}

void PAuswahlDialog::HandleCommand(int id, int code, QObject* sender)
{
    // The panel sees each command first; what it handles goes no further.
    if (panel_.HandleCommand(id, code, allowMixedShapes_, false))
        return;
    switch (id) {
    case CM_APPLY:
        (void)Apply(false);
        return;
    case CM_RESTORE:
        // Keeps the colour in the upper 16 bits and resets the lower half to shared axes, so a
        // word with colour 5 returns to the state the constructor gave it.
        for (uint32_t& w : panel_.Words())
            w = (w & 0xFFFF0000u) | kPlotSharedAxes;
        panel_.selectionChanged = false;
        panel_.Update(true);
        return;
    case PAuswahlIds::kLoadFile:
        LoadFromFile();
        return;
    default:
        PlotSelDialog::HandleCommand(id, code, sender);
    }
}

namespace {

// The sample builder builds nothing and returns false; sets of mixed shapes are allowed.
[[maybe_unused]] const bool kListedPAuswahlDialog = ListDialog("plot_selection_17010", [](QWidget* p) {
    DataSetStore& store = SampleCurveSets();
    PAuswahlDialog dialog(p, store, [](PlotSelection&, int32_t*, const ColorPalette&, bool) { return false; }, true);
    dialog.Execute();
});

}  // namespace
