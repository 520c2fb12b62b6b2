// The data-set manager's controls and pages (see ZuwsDialog.h); its
// behaviour is in ZuwsDialogPages.cpp.
#include "app/ZuwsDialog.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyle>
#include <QRadioButton>
#include <memory>

#include "app/MainMenu.h"
#include "app/Quelmo.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetDimensions.h"
#include "data/SetManagerRules.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/HelpArgument.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagControl.h"
#include "ui/ColorPickButton.h"
#include "ui/DListBox.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/DialogLayout.h"
#include "ui/HEdit.h"
#include "ui/HTabControl.h"
#include "ui/MenuButton.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DSetGrid.h"

using namespace ZuwsIds;

namespace {

// Each page is one container; the folding tabs show none.
constexpr int kPageIds = 11630;
// kPages stores pointers to these one-element arrays, so they need static storage. The ids 11630
// to 11633 are the ones Build gives to pages_[0] to pages_[3].
constexpr int16_t kPage0[] = {kPageIds};
constexpr int16_t kPage1[] = {kPageIds + 1};
constexpr int16_t kPage2[] = {kPageIds + 2};
constexpr int16_t kPage3[] = {kPageIds + 3};
// The position in this table is the tab's page number: 0 to 3 match the index into pages_, 4 and 5
// are the folding tabs the constructor tests for. Reordering entries means changing those places
// too.
constexpr HTabPage kPages[] = {
    {kPage0, 1, "&Layout"},     {kPage1, 1, " &Bearbeiten"}, {kPage2, 1, " &Grafik"},
    {kPage3, 1, " &Eingabe"},   {nullptr, 0, "       &<<"},  {nullptr, 0, " &^"},
};

// The help bitmaps give the manager's topic on a click.
constexpr HelpMap kManagerHelpMap[] = {{kHelpGlyphTransfer, kHelpTopic}, {kHelpGlyph, kHelpTopic}, {0, 0}};

DialogDescr ManagerDescr()
{
    DialogDescr d;
    d.helpTopic = kHelpTopic;
    d.helpMap = kManagerHelpMap;
    return d;
}

// A help bitmap: a click asks for the context help of its control.
class HelpGlyph : public QLabel {
public:
    explicit HelpGlyph(QWidget* parent) : QLabel(parent)
    {
        setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(16, 16));
        setCursor(Qt::WhatsThisCursor);
        setToolTip(QString::fromUtf8("Hilfe"));
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // Other mouse buttons do nothing. The map passed here has entries for both ids under which
        // the dialog registers its glyphs.
        if (e->button() == Qt::LeftButton)
            ShowHelp(this, HELP_WM_HELP, HelpArgument{0, kManagerHelpMap, nullptr});
    }
};

// The menu is a child of parent and is deleted with it, while its commands go to target, which can
// be a different object.
QMenu* CommandMenu(QWidget* parent, PWindow* target, std::initializer_list<std::pair<int, const char*>> items)
{
    auto* menu = new QMenu(parent);
    for (const auto& [id, text] : items)
        AddCommandItem(menu, id, text, target);
    return menu;
}

// The popup of the main menu with that title, rebuilt for the target.
QMenu* MainPopup(QWidget* parent, PWindow* target, const char* title)
{
    // The bar exists only inside this function and takes its remaining menus with it on return, so
    // the wanted popup has to be moved to another parent first.
    QMenuBar bar;
    BuildMainMenu(&bar, target);
    // The title must match the main menu's text exactly, including the ampersand and trailing
    // blanks; entries without a popup are passed over.
    for (QAction* a : bar.actions())
        if (a->menu() && a->text() == QString::fromUtf8(title)) {
            QMenu* m = a->menu();
            // Passing the window flags along keeps the menu a popup; setParent with the parent
            // alone would reset them and turn it into an embedded child widget.
            m->setParent(parent, m->windowFlags());
            return m;
        }
    // An unknown title gives an empty menu instead of null, so callers can hand the result on
    // without a test.
    return new QMenu(parent);
}

}  // namespace

// Decodes start into a page and a set before Build creates the controls. The dialog works directly
// on the client's sets, so the client has to outlive it.
ZuwsDialog::ZuwsDialog(Quelmo& client, int32_t start, uint32_t position)
    : HDialog(&client, ManagerDescr()), client_(client), position_(position)
{
    setWindowTitle(ToQ("Datensätze verwalten"));
    // Pages 4 and 5 start folded from page 0.
    lastPage_ = StartPage(start) <= 3 ? StartPage(start) : -1;
    // Start page 2 gives lastPage_ 2 and foldPage_ 4; start page 5 gives -1 and 5; start page 4
    // gives -1 and 4.
    foldPage_ = StartPage(start) == 5 ? 5 : 4;
    current_ = StartSet(start);
    Build();
    setAcceptDrops(true);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
}

ZuwsDialog::~ZuwsDialog() = default;

// Lays out the set list on the left and the tabs with their four pages on the right. The pages
// must be built before the connections at the end, because second_ and name_ are created in
// BuildTransferPage and BuildFormPage.
void ZuwsDialog::Build()
{
    auto* main = new QHBoxLayout(this);

    listPanel_ = new QWidget(this);
    auto* left = new QVBoxLayout(listPanel_);
    // The dialog's own layout already has a margin; a second one here would indent the panel
    // against the window's edge.
    left->setContentsMargins(0, 0, 0, 0);
    auto* clip = new QHBoxLayout;
    clip->addWidget(AddButton(kCopy, "K&opieren"));
    clip->addWidget(AddButton(kPaste, "E&infügen"));
    auto* pasteMenu = new MenuButton(this, kPasteMenu);
    pasteMenu->setText(ToQ("..."));
    pasteMenu->setToolTip(ToQ("Einfügen als"));
    // The popup belongs to its button, but its commands are sent to this dialog.
    pasteMenu->SetMenu(CommandMenu(pasteMenu, this,
                                   {{kPasteData, "Nur &Daten einfügen"},
                                    {kPasteAll, "Daten und &Einstellungen"},
                                    {kPasteSection, "Nur &Ausschnitt der Daten einfügen"}}));
    AddCtrl(pasteMenu, kPasteMenu);
    clip->addWidget(pasteMenu);
    left->addLayout(clip);
    auto* show = new QHBoxLayout;
    for (const auto& [id, text, tip] :
         {std::tuple<int, const char*, const char*>{kShowData, "&D", "In einer Datenansicht zeigen (Strg+Shift+D)"},
          {kShowPlot, "&P", "Plotten (Strg+Shift+P)"},
          {kShowInput, "&G", "Im Dateneingabefenster öffnen (Strg+Shift+G)"}}) {
        // The faces show a single letter, so the tooltip is where the user learns the action and
        // its shortcut.
        QAbstractButton* b = AddButton(id, text);
        b->setToolTip(ToQ(tip));
        show->addWidget(b);
    }
    show->addStretch(1);
    show->addWidget(AddButton(kFold, "&^"));
    left->addLayout(show);
    // The list receives the address of the client's store; second_ gets the same one, so both
    // lists run over the same sets.
    list_ = new DListBox(listPanel_, kSetList, &client_.Sets());
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->EnableDrag(true);
    auto* legend = new QLabel(listPanel_);
    // As plain text, a '<' in the legend is shown literally; automatic detection could take it for
    // markup.
    legend->setTextFormat(Qt::PlainText);
    AddCtrl(legend, 1136);
    AddCtrl(list_, kSetList);
    SetSelectionList(list_, false);
    LabelField(legend, list_);
    left->addWidget(legend);
    left->addWidget(list_, 1);
    auto* sets = new QHBoxLayout;
    auto* setsMenu = new MenuButton(this, kSetsMenu);
    setsMenu->setText(ToQ("Date&nsätze..."));
    setsMenu->SetMenu(CommandMenu(setsMenu, this,
                                  {{kNewSets, "&Neue erzeugen..."},
                                   {kRemoveSets, "&Entfernen..."},
                                   {kMoveSets, "&Verschieben..."},
                                   {kClearSet, "Markierten Datensatz &leeren"},
                                   {kChooseActive, "&Aktiven Datensatz wählen"}}));
    AddCtrl(setsMenu, kSetsMenu);
    sets->addWidget(setsMenu);
    sets->addWidget(AddButton(kInsertOne, "+ "));
    sets->addWidget(AddButton(kDeleteOne, "x "));
    sets->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    sets->addWidget(AddCtrl(new HelpGlyph(this), kHelpGlyph));
    left->addLayout(sets);
    main->addWidget(listPanel_, 1);

    right_ = new QWidget(this);
    auto* right = new QVBoxLayout(right_);
    right->setContentsMargins(0, 0, 0, 0);
    // The 6 is the number of entries in kPages and has to change with it, counting the two folding
    // tabs that have no container.
    tabs_ = new HTabControl(this, kTabs, kPages, 6);
    AddCtrl(tabs_, kTabs);
    right->addWidget(tabs_);
    pages_[0] = BuildFormPage();
    pages_[1] = BuildTransferPage();
    pages_[2] = BuildGraphicsPage();
    pages_[3] = BuildGridPage();
    // The four pages sit one below the other in the same column, and a hidden page takes no space
    // there. The id ties a page to its tab: pages_[2] becomes 11632, the value in kPage2.
    for (int i = 0; i < 4; ++i) {
        AddCtrl(pages_[i], kPageIds + i);
        right->addWidget(pages_[i], 1);
        // Only the page shown counts for the dialog's size.
        pages_[i]->setVisible(i == 0);
    }
    // The stretch factors 1 and 2 give the pages about twice the share of the list when the window
    // grows.
    main->addWidget(right_, 2);

    // Both lists report to HandleCommand as a control id with a notification code, so one handler
    // tells selection from double click by the code. Connecting last means that these handlers do
    // not run while the controls are being built.
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { HandleCommand(kSetList, LBN_SELCHANGE, list_); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { HandleCommand(kSetList, 2, list_); });
    connect(second_, &QListWidget::itemSelectionChanged, this,
            [this] { HandleCommand(kSecondList, LBN_SELCHANGE, second_); });
    connect(second_, &QListWidget::itemDoubleClicked, this, [this] { HandleCommand(kSecondList, 2, second_); });
    connect(tabs_, &QTabBar::currentChanged, this, [this](int page) { SelectPage(page); });
    // editingFinished comes on Return or when the field loses the focus, so the comment is stored
    // once per edit and not at each keystroke.
    connect(name_, &HEdit::editingFinished, this, [this] { StoreName(); });
}

// Buttons from AddButton are created without naming the page. Adding their layouts to the page's
// layout makes them the page's children, which is why they appear and vanish with it; the other
// page builders rely on this too.
QWidget* ZuwsDialog::BuildFormPage()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    form_ = new RadioGroup(page, kForm, 4, true);
    form_->setTitle(ToQ("Form"));
    const char* forms[] = {"2D", "3D-Linie", "3D-Fläche", "&frei"};
    for (int i = 0; i < 4; ++i) {
        form_->Button(i)->setText(ToQ(forms[i]));
        // The group has the id kForm and its buttons the ids directly after it: "2D" is kForm + 1
        // and "&frei" kForm + 4. These ids must stay free of other controls.
        AddCtrl(form_->Button(i), kForm + 1 + i);
    }
    AddCtrl(form_, kForm);
    top->addWidget(form_);
    auto* grid = new QGridLayout;
    const char* labels[] = {"&X:", "&Y:", "Z &1:", "Z &2:"};
    // labels, ids and counts_ share one index, so counts_[2] is the field "Z 1" with the id
    // kCountZ1.
    const int ids[] = {kCountX, kCountY, kCountZ1, kCountZ2};
    for (int i = 0; i < 4; ++i) {
        counts_[i] = new ASTEdit(page, ids[i]);
        // The limit applies to each field by itself, not to a combination of them; 0 is allowed.
        counts_[i]->SetRange(0, kMaxArrayElements);
        AddCtrl(counts_[i], ids[i]);
        auto* l = new QLabel(ToQ(labels[i]), page);
        LabelField(l, counts_[i]);
        grid->addWidget(l, i, 0);
        grid->addWidget(counts_[i], i, 1);
    }
    elements_ = new QLabel(ToQ("Elemente"), page);
    AddCtrl(elements_, kElements);
    // Row 4 follows the four count fields in rows 0 to 3, and the text spans both the label and
    // the field column.
    grid->addWidget(elements_, 4, 0, 1, 2);
    top->addLayout(grid, 1);
    box->addLayout(top);
    box->addWidget(AddButton(kApplyDims, "&Dimensionierung durchführen"));
    auto* transforms = new QGridLayout;
    transforms->addWidget(AddButton(kSwapXY, "X <--> Y"), 0, 0);
    transforms->addWidget(AddButton(kFlatten, "3D --> 2D"), 0, 1);
    transforms->addWidget(AddButton(kSort, "Sortieren"), 1, 0);
    transforms->addWidget(AddButton(kSection, "&Ausschnitt bearbeiten"), 1, 1);
    box->addLayout(transforms);
    name_ = new HEdit(page, kName, 80);
    AddCtrl(name_, kName);
    auto* nameLabel = new QLabel(ToQ("&Kommentar:"), page);
    LabelField(nameLabel, name_);
    box->addWidget(nameLabel);
    box->addWidget(name_);
    file_ = new QLineEdit(page);
    // The path can be selected and copied here but not edited.
    file_->setReadOnly(true);
    AddCtrl(file_, kFile);
    auto* fileLabel = new QLabel(ToQ("Datei:"), page);
    LabelField(fileLabel, file_);
    unsaved_ = new QLabel(ToQ("(ungesichert)"), page);
    AddCtrl(unsaved_, kUnsaved);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileLabel);
    fileRow->addStretch(1);
    fileRow->addWidget(unsaved_);
    box->addLayout(fileRow);
    box->addWidget(file_);
    box->addStretch(1);
    return page;
}

// Builds the page that works between two sets: a second list on the left, on the right the buttons
// for whole sets and single arrays, the copy mode and the filter and math popups.
QWidget* ZuwsDialog::BuildTransferPage()
{
    auto* page = new QWidget(this);
    auto* box = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    second_ = new DListBox(page, kSecondList, &client_.Sets());
    second_->setSelectionMode(QAbstractItemView::SingleSelection);
    second_->EnableDrag(true);
    AddCtrl(second_, kSecondList);
    auto* label = new QLabel(ToQ("&Zweiter Datensatz:"), page);
    LabelField(label, second_);
    left->addWidget(label);
    left->addWidget(second_, 1);
    auto* clip = new QVBoxLayout;
    clip->addWidget(AddButton(kCopySecond, "&Kopieren"));
    clip->addWidget(AddButton(kPasteSecond, "Einf&ügen"));
    clip->addWidget(AddButton(kClearSecond, "In&halt löschen"));
    left->addLayout(clip);
    box->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* whole = new QHBoxLayout;
    whole->addWidget(AddButton(kExchange, "<-->"));
    whole->addWidget(AddButton(kCopyAll, "<---"));
    right->addLayout(whole);
    auto* arrays = new QGridLayout;
    int i = 0;
    for (const TransferButton& t : kTransferButtons) {
        // The buttons fill rows of three in table order: the fifth, i = 4, lands in row 1, column
        // 1. A new table entry moves the ones after it.
        arrays->addWidget(AddButton(t.id, t.text), i / 3, i % 3);
        ++i;
    }
    right->addLayout(arrays);
    copyGroup_ = new RadioGroup(page, kCopyMode, 3, true);
    copyGroup_->setTitle(ToQ("Kopiermodus"));
    const char* modes[] = {"All", "Sub", "Ref"};
    for (int m = 0; m < 3; ++m) {
        copyGroup_->Button(m)->setText(ToQ(modes[m]));
        // Numbered like the form buttons: "All", "Sub" and "Ref" are kCopyMode + 1 to kCopyMode +
        // 3.
        AddCtrl(copyGroup_->Button(m), kCopyMode + 1 + m);
    }
    copyGroup_->ArrangeInColumns(3);
    AddCtrl(copyGroup_, kCopyMode);
    right->addWidget(copyGroup_);
    auto* commands = new QHBoxLayout;
    auto* filter = new MenuButton(this, kFilterMenu);
    filter->setText(ToQ("&Filter"));
    // The two blanks at the end are part of the main menu's title. If the title there changes
    // without this one, the button opens an empty menu.
    filterMenu_ = MainPopup(filter, this, "F&ilter  ");
    auto* math = new MenuButton(this, kMath);
    math->setText(ToQ("&Math"));
    mathMenu_ = MainPopup(math, this, "&Math  ");
    // The buttons own their menus; the dialog keeps a view for the enablers.
    filter->SetMenu(filterMenu_);
    math->SetMenu(mathMenu_);
    AddCtrl(filter, kFilterMenu);
    AddCtrl(math, kMath);
    commands->addWidget(filter);
    commands->addWidget(math);
    commands->addStretch(1);
    // The glyph below the set list already holds kHelpGlyph, so this one needs an id of its own;
    // kManagerHelpMap lists both.
    commands->addWidget(AddCtrl(new HelpGlyph(page), kHelpGlyphTransfer));
    right->addLayout(commands);
    right->addStretch(1);
    box->addLayout(right);
    return page;
}

QWidget* ZuwsDialog::BuildGraphicsPage()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    preview_ = new DiagControl(page, kPreview);
    // The plot keeps at least this size however small the window gets, and its stretch factor
    // gives it the height the row of switches below leaves over.
    preview_->setMinimumSize(300, 220);
    AddCtrl(preview_, kPreview);
    box->addWidget(preview_, 1);
    auto* row = new QHBoxLayout;
    const std::pair<int, const char*> boxes[] = {
        {kLine, "&Kurve"}, {kSymbol, "&Symbol"}, {kLabels, "&Datenlabels"}, {kFix, "Fi&x"}};
    // The order of boxes fixes the index into styles_: 0 is kLine, 1 kSymbol, 2 kLabels and 3
    // kFix.
    for (int i = 0; i < 4; ++i) {
        styles_[i] = new QCheckBox(ToQ(boxes[i].second), page);
        AddCtrl(styles_[i], boxes[i].first);
        row->addWidget(styles_[i]);
    }
    // The picker is given the address of the store's palette, not a palette of the dialog's own.
    colour_ = new ColorIndexPicker(page, kColour, 0, &client_.Sets().Palette());
    colour_->setText(ToQ(" &Farbe "));
    AddCtrl(colour_, kColour);
    row->addWidget(colour_);
    box->addLayout(row);
    return page;
}

QWidget* ZuwsDialog::BuildGridPage()
{
    auto* page = new QWidget(this);
    auto* box = new QVBoxLayout(page);
    // The grid starts without a set. The cast gives the null pointer the type d2DSet*, which
    // selects the constructor taking such a set.
    grid_ = new DSetGrid(page, kGrid, static_cast<d2DSet*>(nullptr), false);
    grid_->setMinimumSize(80, 61);
    AddCtrl(grid_, kGrid);
    box->addWidget(grid_, 1);
    return page;
}

namespace {

// The manager over the program's client, or over one made for the sample,
// with a curve and a grid to show.
void RunSample(QWidget* parent, int32_t start)
{
    Quelmo* client = TheClient();
    // Declared before the dialog and therefore destroyed after it, so a client made here lives as
    // long as the dialog that refers to it. It stays null when the program already has a client.
    std::unique_ptr<Quelmo> own;
    if (!client) {
        own = std::make_unique<Quelmo>(parent);
        client = own.get();
    }
    DataSetStore& store = client->Sets();
    // GetSet(0) is reached only when EnsureSet succeeded, and a set that already has X values is
    // left as it is, so running a sample does not overwrite loaded data.
    if (store.EnsureSet(1) && store.GetSet(0)->X.IsEmpty()) {
        QuelmoData& s = *store.GetSet(0);
        // FillLinear takes no count, so the arrays need their 20 elements before they are filled.
        s.SetSize(20, 0);
        s.X.FillLinear(1, 20);
        s.Y.FillLinear(0, 10);
        s.SetTitle("Messreihe");
    }
    ZuwsDialog dialog(*client, start, kNoPosition);
    dialog.Execute();
}

// The initialisers register the samples at program start, in this order. The start values 0 to 3
// open the four pages and 4 the first folding tab.
[[maybe_unused]] const bool kListedZuwsDialog[] = {
    ListDialog("set_manager_11501_layout", [](QWidget* p) { RunSample(p, 0); }),
    ListDialog("set_manager_11501_transfer", [](QWidget* p) { RunSample(p, 1); }),
    ListDialog("set_manager_11501_graphics", [](QWidget* p) { RunSample(p, 2); }),
    ListDialog("set_manager_11501_input", [](QWidget* p) { RunSample(p, 3); }),
    ListDialog("set_manager_11501_folded", [](QWidget* p) { RunSample(p, 4); }),
};

}  // namespace
