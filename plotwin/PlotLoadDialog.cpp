/*
 * Asks how a plot file is to be loaded into a page: completely, settings only, whole diagrams or
 * chosen diagram parts, and into which diagram and curve. The constructor builds the controls from
 * the load options and ends with ModeChanged, which brings them into a consistent state. From then
 * on the controls hold the choice, and Mode and Parts read it back whenever it is needed. Changes
 * run downwards: the mode refills the diagram list, and the diagram list refills the curve list.
 * CanClose finally hands the choice to the options. Two sample runs are registered at the end.
 */
#include "plotwin/PlotLoadDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "diagram/Diagram.h"
#include "diagram/SelectionRows.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plot/PlotWindow.h"
#include "ui/DialogCatalog.h"
#include "ui/FileInfoOpener.h"
#include "ui/IdxListBox.h"

namespace {

constexpr int kPlotLoadHelpTopic = 4535;
// The position is the mode number: it is compared with options.mode, is the bit tested in
// AllowedModes, and is the offset from IDC_MODE_FIRST. Reordering the captions would change what
// each button selects.
constexpr const char* kModes[] = {"&Plot vollständig", "&Einstellungen", "&Diagramme", "Diagramm&teile:"};
// The position is the bit number in the parts mask and the offset from IDC_PART_FIRST. The last
// entry is a refinement of the first and is enabled separately.
constexpr const char* kParts[] = {"&Achsen", "&Layout", "Kurven&vorlage", "&Kurven", "&nur Daten", "Achsen ersetzen"};

DialogDescr PlotLoadDescr()
{
    DialogDescr d;
    d.helpTopic = kPlotLoadHelpTopic;
    d.resourceId = 2500;
    return d;
}

}  // namespace

PlotLoadDialog::PlotLoadDialog(QWidget* parent, PlotWindow& window, PlotLoadOptions& options, const std::string& path)
    : HDialog(parent, PlotLoadDescr()), window_(window), options_(options), path_(path)
{
    const std::string page = window.GetTitle();
    setWindowTitle(ToQ(page.empty() ? std::string("Plotelemente aus einer Datei laden:")
                                    : "Plotelemente laden in " + page));
    auto* main = new QVBoxLayout(this);
    auto* source = new QHBoxLayout;
    source->addWidget(new QLabel(ToQ("Quelle:"), this));
    auto* name = new QLabel(ToQ(path), this);
    source->addWidget(AddCtrl(name, IDC_SOURCE), 1);
    source->addWidget(AddButton(IDC_INFO, "&Info"));
    main->addLayout(source);

    auto* body = new QHBoxLayout;
    auto* modes = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    const uint16_t allowed = options.AllowedModes();
    for (int m = 0; m < 4; ++m) {
        auto* r = new QRadioButton(ToQ(kModes[m]), this);
        group->addButton(r);
        modes->addWidget(AddCtrl(r, IDC_MODE_FIRST + m));
        // A mask of 12 (binary 1100), for instance, leaves only the last two modes selectable.
        r->setEnabled((allowed >> m) & 1);
        r->setChecked(m == options.mode);
    }
    const uint16_t initial = options.InitialParts();
    auto* parts = new QVBoxLayout;
    for (int p = 0; p < 6; ++p) {
        auto* b = new QCheckBox(ToQ(kParts[p]), this);
        b->setChecked((initial >> p) & 1);
        parts->addWidget(AddCtrl(b, IDC_PART_FIRST + p));
    }
    auto* left = new QVBoxLayout;
    left->addLayout(modes);
    auto* indent = new QHBoxLayout;
    indent->addSpacing(20);
    indent->addLayout(parts);
    left->addLayout(indent);
    left->addStretch(1);
    body->addLayout(left);

    auto* lists = new QGridLayout;
    diagrams_ = new IdxListBox(this, IDC_DIAGRAMS);
    curves_ = new IdxListBox(this, IDC_CURVES);
    auto* dl = new QLabel(ToQ("Diagram&m:"), this);
    dl->setBuddy(diagrams_);
    auto* cl = new QLabel(ToQ("..., K&urve:"), this);
    cl->setBuddy(curves_);
    lists->addWidget(dl, 0, 0);
    lists->addWidget(cl, 0, 1);
    lists->addWidget(AddCtrl(diagrams_, IDC_DIAGRAMS), 1, 0);
    lists->addWidget(AddCtrl(curves_, IDC_CURVES), 1, 1);
    body->addLayout(lists, 1);
    main->addLayout(body);
    // The signal comes only when the current row changes, so FillDiagrams also calls FillCurves
    // itself.
    QObject::connect(diagrams_, &QListWidget::currentRowChanged, this, [this](int) { FillCurves(); });

    auto* same = new QCheckBox(ToQ("Vorgehen für die &folgenden Dateien übernehmen"), this);
    same->setChecked(options.sameForFollowing != 0);
    main->addWidget(AddCtrl(same, IDC_SAME));
    main->addLayout(AddButtonRow(
        {{IDOK, "&Ok"}, {IDC_SKIP, "&Übergehen"}, {IDCANCEL, "Abbrechen"}, {CM_HELPBUTTON, "&Hilfe"}}));
    EnableCtrl(IDC_SKIP, options.multiState > kSingleFile);
    options_.BeginDialog();
    // Must come after all controls exist, as it reads the mode buttons, fills both lists and
    // enables the check boxes.
    ModeChanged();
    resize(560, 340);
}

int PlotLoadDialog::Mode() const
{
    for (int m = 0; m < 4; ++m)
        if (auto* r = qobject_cast<QRadioButton*>(Item(IDC_MODE_FIRST + m)); r && r->isChecked())
            return m;
    // Without a checked button the mode given in the options stays in force.
    return options_.mode;
}

uint16_t PlotLoadDialog::Parts() const
{
    // Boxes 0 and 3 checked give 1 + 8 = 9. Greyed boxes count too if they are checked, because
    // only the check mark is read.
    uint16_t parts = 0;
    for (int p = 0; p < 6; ++p)
        if (auto* b = qobject_cast<QCheckBox*>(Item(IDC_PART_FIRST + p)); b && b->isChecked())
            parts |= uint16_t(1u << p);
    return parts;
}

void PlotLoadDialog::EnableReplaceAxes()
{
    EnableCtrl(IDC_PART_FIRST + 5, Mode() == kLoadDiagramParts && (Parts() & kPartAxes));
}

void PlotLoadDialog::ModeChanged()
{
    const int mode = Mode();
    const bool lists = mode == kLoadDiagrams || mode == kLoadDiagramParts;
    EnableCtrl(IDC_DIAGRAMS, lists);
    const uint16_t offered = options_.OfferedParts();
    // Stops before the sixth box, which depends on the axes box and is set by EnableReplaceAxes at
    // the end.
    for (int p = 0; p < 5; ++p)
        EnableCtrl(IDC_PART_FIRST + p, mode == kLoadDiagramParts && ((offered >> p) & 1));
    FillDiagrams();
    EnableCtrl(IDC_SAME, lists && (options_.multiState == kMoreFilesFollow || options_.multiState == kLaterFileOfBatch));
    EnableReplaceAxes();
}

void PlotLoadDialog::FillDiagrams()
{
    // Read before the rows are cleared, so the user's choice survives a change of mode. On the
    // first fill the list is empty, and the -1 lets the target from the options apply.
    const int32_t remembered = diagrams_->count() > 0 ? diagrams_->GetSelKey() : -1;
    diagrams_->ClearRows();
    const int mode = Mode();
    if (mode == kLoadDiagrams || mode == kLoadDiagramParts)
        diagrams_->Add("<Neues Diagramm erzeugen>", 0);
    window_.ListDiagrams([this](const std::string& text, int32_t key) { diagrams_->Add(text, key); }, 1);
    const int32_t want = remembered >= 0 ? remembered : options_.targetDiagram;
    // The wanted key may be gone: key 0, the new diagram, has no row in the first two modes. The
    // first row is then taken.
    if (diagrams_->SelectKey(want) < 0 && diagrams_->count() > 0)
        diagrams_->SetSel(0);
    FillCurves();
}

void PlotLoadDialog::FillCurves()
{
    curves_->ClearRows();
    const int32_t key = diagrams_->GetSelKey();
    // Keys are one higher than diagram indices, since 0 stands for a new diagram: key 1 is
    // GetDiagram(0). Key 0 or no selection leaves no diagram and so no curves to list.
    const Diagram* d = key >= 1 ? window_.diagrams.GetDiagram(key - 1) : nullptr;
    if (d) {
        for (int k = 0; k < d->CurveCount(); ++k) {
            std::string text;
            if (CurveRow(*d, k, 2, text) > 0)
                curves_->Add(text, k + 1);
        }
    }
    const bool curves = Mode() == kLoadDiagramParts && (Parts() & (kPartCurves | kPartDataOnly));
    if (curves)
        curves_->Add("<Neue Kurve>", 0);
    EnableCtrl(IDC_CURVES, curves);
    // The remembered curve number has meaning only in the target diagram. For another diagram the
    // new curve is preferred, and failing that the first row.
    int32_t want = key == options_.targetDiagram ? options_.targetCurve : 0;
    if (curves_->SelectKey(want) < 0 && curves_->SelectKey(0) < 0 && curves_->count() > 0)
        curves_->SetSel(0);
}

void PlotLoadDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id >= IDC_MODE_FIRST && id < IDC_MODE_FIRST + 4) {
        ModeChanged();
        return;
    }
    if (id == IDC_PART_FIRST) {
        EnableReplaceAxes();
        return;
    }
    // These two boxes decide whether a curve can be chosen and whether the new-curve row is there,
    // so the list is built again.
    if (id == IDC_PART_FIRST + 3 || id == IDC_PART_FIRST + 4) {
        FillCurves();
        return;
    }
    if (id == IDC_INFO) {
        // The details of the source file, beside this dialog and closed
        // with it; nothing is loaded from there.
        FileInfoRequest request;
        request.owner = this;
        request.section = "PlotWin";
        request.mode = 3;
        request.fileName = path_;
        OpenFileInfo(request);
        return;
    }
    if (id == IDC_SKIP) {
        // The close code is IDCANCEL, so a skip can be told from it only by what SkipFile notes in
        // the options.
        options_.SkipFile();
        Destroy(IDCANCEL);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

// Never refuses to close. A missing selection (-1) is stored as 0, the key of a new diagram or
// curve, and the choice for the following files counts only while its box is enabled as well as
// checked.
bool PlotLoadDialog::CanClose()
{
    auto* same = qobject_cast<QCheckBox*>(Item(IDC_SAME));
    const int32_t diagram = diagrams_->GetSelKey();
    const int32_t curve = curves_->GetSelKey();
    options_.Accept(static_cast<int16_t>(Mode()), diagram < 0 ? 0 : diagram, curve < 0 ? 0 : curve, Parts(),
                    same && same->isChecked() && same->isEnabled());
    return true;
}

namespace {

// Shows the dialog on a made-up page with two diagrams, without reading a file. The target 1 is a
// list key, hence the diagram at index 0.
void RunPlotLoadSample(QWidget* parent, int16_t mode)
{
    PlotWindow window("Plot 1");
    for (int i = 0; i < 2; ++i) {
        auto* d = new Diagram(DT_2D);
        d->SetTitle(i == 0 ? "Messung" : "Referenz");
        window.AddDiagram(d, true, nullptr, -1);
    }
    PlotLoadOptions options;
    options.contents = kHasData | kHasPage | kHasDiagrams | kHasAxes | kHasCurves;
    options.mode = mode;
    options.parts = kPartAxes | kPartCurves;
    options.multiState = kMoreFilesFollow;
    options.targetDiagram = 1;
    PlotLoadDialog dialog(parent, window, options, "/daten/messung.plt");
    dialog.Execute();
}

// The constants exist for their initialisers, which register the samples at program start; their
// values are not used here. The two samples differ only in the starting mode.
[[maybe_unused]] const bool kListedDiagrams =
    ListDialog("plot_load_diagrams", [](QWidget* p) { RunPlotLoadSample(p, kLoadDiagrams); });
[[maybe_unused]] const bool kListedParts =
    ListDialog("plot_load_parts", [](QWidget* p) { RunPlotLoadSample(p, kLoadDiagramParts); });

}  // namespace
