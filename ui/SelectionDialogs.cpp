// The child-window and plot choosers (see SelectionDialogs.h).
#include "ui/SelectionDialogs.h"

#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/ClipboardTransfer.h"
#include "data/XtdClipbdFile.h"
#include "data/d2DSet.h"
#include "data/d3DPtrSet.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/IdxListBox.h"
#include "ui/InputDescr.h"
#include "ui/InputDialogs.h"
#include "ui/SelectionClient.h"
#include "ui/WindowServices.h"

namespace {

// The top bit of the first filter tells the client that a chooser asks.
constexpr int64_t kChooserFilter = 0x80000000LL;

// The buttons come from AddButton so that they carry the ids IDOK and IDCANCEL. The stretch in
// front pushes them to the right. The row is appended to main at the moment of the call, so a
// constructor calls this after it has added its lists and labels.
void AddOkCancel(HDialog* d, QVBoxLayout* main)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = static_cast<QPushButton*>(d->AddButton(IDOK, "&Ok"));
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(d->AddButton(IDCANCEL, "A&bbrechen"));
    main->addLayout(buttons);
}

} // namespace

// The cast gives null both when there is no client and when the client is of a class without this
// interface, so one null test at the caller covers both.
SelectionClient* TheSelectionClient() { return dynamic_cast<SelectionClient*>(MainWindowTarget(STM_CLIENT)); }

// Only builds the controls; the rows come in SetupWindow. The result pointer is kept, not its
// value, so the variable must live as long as the dialog. It may be null, and then the choice is
// not reported.
ChildSelDialog::ChildSelDialog(QWidget* parent, const DialogDescr& descr, int32_t* result, int32_t filter1,
                               int32_t filter2, const char* caption)
    : HDialog(parent, descr), result_(result), filter1_(filter1), filter2_(filter2)
{
    setWindowTitle(ToQ(caption ? caption : "Fenster auswählen"));
    auto* main = new QVBoxLayout(this);
    list_ = new IdxListBox(this, IDC_SELECT_LIST);
    AddCtrl(list_, IDC_SELECT_LIST);
    main->addWidget(list_, 1);
    main->addWidget(AddCtrl(new QLabel(this), 1136));
    AddOkCancel(this, main);
    SetSelectionList(list_);
}

void ChildSelDialog::SetupWindow()
{
    HDialog::SetupWindow();
    list_->Fill(-10, -1);
    list_->ClearRows();
    // The filter is widened to 64 bits before the top bit is added: 2 becomes 0x80000002, while -1
    // is sign-extended and already has that bit set. Without a client the list gets no rows here.
    if (SelectionClient* client = TheSelectionClient())
        client->ListWindowsFor(*list_, filter1_ | kChooserFilter, filter2_);
    // Key 0 is the default. The caller's key is asked for afterwards so that it has the last word.
    list_->SelectKey(0);
    if (result_)
        list_->SelectKey(*result_);
    SetAltDigitLabel(1136);
}

// Closing is never refused here; the key is handed over as the list reports it, without a check.
bool ChildSelDialog::CanClose()
{
    if (result_)
        *result_ = list_->GetSelKey();
    return true;
}

// The array parameter is a plain pointer to two numbers of the caller: [0] is the plot key, [1]
// the diagram key. Both must stay alive while the dialog exists.
PlotSelDialog::PlotSelDialog(QWidget* parent, const DialogDescr& descr, int32_t result[2])
    : HDialog(parent, descr), result_(result)
{
    setWindowTitle(ToQ("Plot auswählen"));
    auto* main = new QVBoxLayout(this);
    plots_ = new IdxListBox(this, IDC_SELECT_LIST);
    diagrams_ = new IdxListBox(this, IDC_SELECT_DIAGRAMS);
    AddCtrl(plots_, IDC_SELECT_LIST);
    AddCtrl(diagrams_, IDC_SELECT_DIAGRAMS);
    main->addWidget(plots_, 1);
    main->addWidget(diagrams_, 1);
    AddOkCancel(this, main);
    // Connected after both lists exist, because FillDiagrams uses both. The signal also comes when
    // the program changes the current row, so the diagrams can be refilled several times while
    // SetupWindow runs.
    connect(plots_, &QListWidget::currentRowChanged, this, [this] { FillDiagrams(); });
}

// The order matters: the plot is chosen first, since its key decides which diagrams are listed,
// and the diagram key is looked up only in the list of that plot.
void PlotSelDialog::SetupWindow()
{
    HDialog::SetupWindow();
    plots_->Fill(-10, -1);
    plots_->ClearRows();
    plots_->Add("<Neuen Plot erzeugen>", 0);
    if (SelectionClient* client = TheSelectionClient())
        client->ListWindowsFor(*plots_, 2, 0);
    plots_->SelectKey(0);
    if (result_)
        plots_->SelectKey(result_[0]);
    // Called directly because currentRowChanged stays silent when the selection leaves the current
    // row as it was. The diagram is selected after this, since each refill discards the rows.
    FillDiagrams();
    diagrams_->SelectKey(0);
    if (result_)
        diagrams_->SelectKey(result_[1]);
}

void PlotSelDialog::FillDiagrams()
{
    diagrams_->Fill(-10, -1);
    diagrams_->ClearRows();
    diagrams_->Add("<Neues Diagramm>", 0);
    const int32_t plot = plots_->GetSelKey();
    // Only a key above 0 stands for an existing plot window. For a new plot the row for a new
    // diagram is the only one added.
    if (plot > 0)
        if (SelectionClient* client = TheSelectionClient())
            client->ListDiagrams(*diagrams_, plot);
}

bool PlotSelDialog::CanClose()
{
    if (result_) {
        result_[0] = plots_->GetSelKey();
        result_[1] = diagrams_->GetSelKey();
    }
    return true;
}

int32_t QueryDataSetCount(int n)
{
    if (n != 0)
        return -1;
    // A missing client gives -1, which keeps it apart from a client with 0 data sets.
    SelectionClient* client = TheSelectionClient();
    return client ? client->DataSetCount() : -1;
}

// Mode 3 is first turned into mode 1 or 2 by the question, then handled like a mode the caller
// passed. Callers must test the result for null before reading it as text, since a cancelled
// question gives an empty text and not null.
const char* SelectDataSource(QWidget* window, ClipboardPort& port, d3DPtrSet& target, std::string& name,
                             int mode, const char* prompt)
{
    static const char kNoTransfer[] = "Datentransfer nicht möglich!";
    name.clear();
    if (mode == 3) {
        ButtonDescr d;
        d.caption = prompt ? prompt : "Quelle für ein Datenfeld oder einen Datensatz auswählen:";
        d.text = "\nDatenquelle auswählen:";
        d.labels[0] = "&Zwischenablage";
        d.labels[1] = "&Datensatz";
        d.labels[2] = "&Abbrechen";
        if (GetPastableClipFormat(port) < 0)
            d.disableMask |= 1;
        ButtonDialog(window, d).Execute();
        // "Abbrechen" and the close box cancel.
        if (d.result != 1 && d.result != 2)
            return "";
        // The answers of the first two buttons are the same numbers as the modes: 1 for the
        // clipboard, 2 for a data set.
        mode = d.result;
    }
    if (mode == 1)
        return PasteIntoPtrSet(port, target, &name);
    // Modes of 0 or less carry the set's index negated: 0 gives set 0 and -3 gives set 3.
    const int32_t code = mode > 0 ? -2 : -mode;
    SelectionClient* client = TheSelectionClient();
    // The user's choice of a set waits for the client's set dialog.
    if (code < 0 || !client)
        return kNoTransfer;
    std::string title;
    d2DSet* set = client->DataSetAt(code, title);
    if (!set)
        return kNoTransfer;
    // The target works on the set's own arrays, so the set must stay alive as long as the target
    // uses them.
    target.SetArrays(&set->X, &set->Y, &set->Z, d3DPtrSet::Refer);
    name = title;
    if (window)
        window->setFocus();
    return nullptr;
}

namespace {

// The constant exists for its initialiser, which enters the dialog in the catalog during static
// initialisation.
[[maybe_unused]] const bool kListedChild = ListDialog("window_choice_17009", [](QWidget* p) {
    int32_t chosen = 0;
    DialogDescr descr;
    descr.resourceId = 17009;
    ChildSelDialog(p, descr, &chosen, -1, 0, nullptr).Execute();
});

[[maybe_unused]] const bool kListedPlot = ListDialog("plot_choice", [](QWidget* p) {
    int32_t pair[2] = {0, 0};
    PlotSelDialog(p, DialogDescr{}, pair).Execute();
});

} // namespace
