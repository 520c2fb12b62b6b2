// The text import dialog (see TextInDialog.h): its controls built in code,
// bound to the settings, following the layout chosen.
#include "ui/TextInDialog.h"

#include "ui/FileInfoOpener.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstring>

#include "data/XFileData.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogForm.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

// Builds the text import dialog in code and carries a TextImportSettings record into its controls
// and back. Build makes the controls and gives the number edits pointers to their values,
// SetupWindow fills them and settles on a permitted layout, and LayoutChanged adapts ranges,
// enabled fields and the X label to the layout chosen. CanClose checks the input and stores it in
// the record. Cancel is not a full undo: the comment count, the sign of the decimal character and
// the kOkForAll flag are already changed in the record by the time the dialog is up.
const HelpMap kTextInHelp[] = {
    {2, 5003},     {15810, 5190}, {15811, 5191}, {15812, 5191}, {15813, 5192}, {15814, 5192},
    {15815, 5193}, {15816, 5193}, {15817, 5194}, {15802, 5195}, {15803, 5195}, {15804, 5195},
    {15808, 5195}, {15809, 5100}, {15801, 5196}, {15824, 5197}, {15825, 5197}, {15805, 5198},
    {15821, 5199}, {15822, 5199}, {15826, 5200}, {0, 0},
};

// The position in this table is the layout number kept in settings_.layout and the bit number in
// its kLayoutMask flags, so reordering the texts would label the wrong layouts.
const char* const kLayoutTexts[7] = {
    "Daten&reihen in Zeilenanordnung", "Datenreihen in &Spaltenanordnung", "&2D Matrix mit X und Y",
    "2D &Matrix",                      "Daten&tripel in 3 Zeilen",          "Datentripel in &3 Spalten",
    "Datenreihe in &beliebiger Anordnung",
};

DialogDescr TextInDescr()
{
    DialogDescr d;
    d.resourceId = TextInDialog::kResource;
    d.helpTopic = 7700;
    d.helpMap = kTextInHelp;
    return d;
}

// True for the layouts that take a separate position for Y. The two matrix layouts and TextFree do
// not, which also locks the ordinate set controls for them.
bool UsesY(int layout)
{
    return layout == TextRows || layout == TextColumns || layout == TextTripleRows || layout == TextTripleColumns;
}

}  // namespace

TextInDialog::TextInDialog(QWidget* parent, TextImportSettings& settings)
    : HDialog(parent, TextInDescr()), settings_(settings)
{
    // This must come before Build, which binds the comment edit directly to
    // settings_.commentLines; the edit then works on the plain count.
    settings_.commentLines = settings_.CommentCount();
    setWindowTitle(ToQ("Datei im Textformat laden"));
    Build();
}

void TextInDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    fileName_ = new QLineEdit(this);
    fileName_->setReadOnly(true);
    AddCtrl(fileName_, kFileName);
    main->addWidget(fileName_);

    auto* middle = new QHBoxLayout;
    // The group is bound to this 16-bit copy and not to settings_.layout, so the record keeps its
    // old layout until CanClose stores the new one.
    layout_ = static_cast<int16_t>(settings_.layout);
    layouts_ = new RadioGroup(this, kLayoutGroup, 7, true, &layout_);
    layouts_->setTitle(ToQ("Anordnung"));
    AddCtrl(layouts_, kLayoutGroup);
    for (int i = 0; i < 7; ++i)
        layouts_->Button(i)->setText(ToQ(kLayoutTexts[i]));
    // The long texts stay in one column (a stretch below them keeps the
    // dialogs' rule for many radio buttons from spreading them in rows).
    if (auto* column = qobject_cast<QVBoxLayout*>(layouts_->layout()))
        column->addStretch(1);
    middle->addWidget(layouts_, 1);

    auto* fields = new QGridLayout;
    int row = 0;
    // Puts a label and its field into the next grid row and counts row up. The optional keep
    // receives the label for callers that change its text later. Code that fills a row without
    // this helper has to advance row itself, as the check box and the decimal buttons do.
    auto addRow = [&](const char* label, QWidget* field, QLabel** keep = nullptr) {
        auto* l = new QLabel(ToQ(label), this);
        LabelField(l, field);
        fields->addWidget(l, row, 0);
        fields->addWidget(field, row, 1);
        ++row;
        if (keep)
            *keep = l;
    };
    comments_ = new IntEdit(this, kComments, &settings_.commentLines, 0, INT_MAX);
    addRow("&Kommentarzeilen", comments_);
    x_ = new IntEdit(this, kX, &settings_.x, 1, INT_MAX);
    // The label is kept because LayoutChanged replaces its text; the wording given here lasts only
    // until SetupWindow has run.
    addRow("Zeile oder Spalte  &X:", x_, &xLabel_);
    SetCtrlId(xLabel_, kXLabel);
    y_ = new IntEdit(this, kY, &settings_.y, 1, INT_MAX);
    addRow("&Y:", y_);
    z_ = new IntEdit(this, kZ, &settings_.z, 1, INT_MAX);
    addRow("&Z:", z_);
    // The sign of ordinateSets says whether the count may be edited: above zero it may, otherwise
    // its absolute value is only displayed. With -3 the field shows 3 and stays disabled. The edit
    // works on shownSets_ so that the sign in the record is not lost.
    shownSets_ = settings_.ordinateSets > 0 ? settings_.ordinateSets : -settings_.ordinateSets;
    sets_ = new IntEdit(this, kOrdinateSets, &shownSets_, 1, INT_MAX);
    addRow("&Anzahl Ordinaten-Sätze", sets_);
    independent_ = new QCheckBox(ToQ("&Eigene X-Werte je Satz"), this);
    AddCtrl(independent_, kIndependentX);
    fields->addWidget(independent_, row++, 0, 1, 2);
    placeholder_ = new QLineEdit(this);
    placeholder_->setMaxLength(TextImportSettings::kPlaceholderDialogLength);
    AddCtrl(placeholder_, kPlaceholder);
    addRow("&Platzhalter", placeholder_);
    replacement_ = new DblEdit(this, kReplacement, &settings_.replacement);
    replacement_->SetNaNAllowed(true);
    addRow("&Ersatzwert", replacement_);
    // Button 0 is the point and button 1 the comma; SetupWindow and CanClose translate between
    // this index and the character in settings_.decimal. The bound decimal_ gets its real value
    // only in SetupWindow.
    decimals_ = new RadioGroup(this, kDecimalGroup, 2, true, &decimal_);
    decimals_->Button(0)->setText(ToQ("P&unkt"));
    decimals_->Button(1)->setText(ToQ("K&omma"));
    // The group box itself is not shown; its two buttons are.
    decimals_->setFlat(true);
    decimals_->setTitle(QString());
    fields->addWidget(new QLabel(ToQ("Dezimalzeichen:"), this), row, 0);
    fields->addWidget(decimals_, row++, 1);
    middle->addLayout(fields);
    main->addLayout(middle, 1);

    main->addLayout(AddButtonRow({{kFileInfo, "Datei-&Info anzeigen"},
                                  {IDOK, "Ok"},
                                  {kOkForAll, "Ok für a&lle"},
                                  {IDCANCEL, "Abbrechen"},
                                  {CM_HELPBUTTON, "&Hilfe"}}));
}

void TextInDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // A negative value stands for the same character with a mark on it. The mark is dropped here
    // in the record itself, so -44 becomes 44, the comma, and the comparison below finds it.
    if (settings_.decimal < 0)
        settings_.decimal = static_cast<int8_t>(-settings_.decimal);
    decimal_ = settings_.decimal == ',' ? 1 : 0;
    decimals_->SetValue(decimal_, false);
    placeholder_->setText(ToQ(settings_.placeholder));
    // Layouts whose flag bit is set cannot be chosen.
    const uint32_t barred = settings_.flags & TextImportSettings::kLayoutMask;
    // Finds the lowest layout that is not barred while enabling the buttons one by one. It stays
    // -1 when all seven are barred.
    int first = -1;
    for (int i = 0; i < 7; ++i) {
        layouts_->EnableRange(i, !(barred & (1u << i)));
        if (first < 0 && !(barred & (1u << i)))
            first = i;
    }
    int layout = settings_.layout;
    // The range test has to come first, because shifting by a negative or too large layout is
    // undefined. An invalid or barred layout gives way to the first permitted one: with layouts 0
    // and 2 barred, a stored 2 becomes 1. If all are barred, the stored number is only forced into
    // 0 to 6, so 9 becomes 6.
    if (layout < 0 || layout > 6 || ((barred & (1u << layout)) && first >= 0))
        layout = first >= 0 ? first : std::clamp(layout, 0, 6);
    layout_ = static_cast<int16_t>(layout);
    EnableCtrl(kOkForAll, (settings_.flags & TextImportSettings::kOfferOkForAll) != 0);
    // Cleared on every start, so that after the dialog the flag tells only whether CmOkForAll
    // ended this run.
    settings_.flags &= ~TextImportSettings::kOkForAll;
    EnableCtrl(kFileInfo, settings_.owner && settings_.owner->GetName() && *settings_.owner->GetName());
    layouts_->SetValue(layout, false);
    // Called directly so that the ranges and enabled states fit the layout before the edits are
    // refreshed. Build gives X and Y a lowest value of 1, which TextRows and TextColumns lower to
    // 0.
    LayoutChanged(layout);
    shownSets_ = settings_.ordinateSets > 0 ? settings_.ordinateSets : -settings_.ordinateSets;
    sets_->Refresh();
    // Only bit 0 of independentX belongs to this box; CanClose likewise leaves the other bits as
    // they are.
    independent_->setChecked(settings_.independentX & 1);
    comments_->Refresh();
    x_->Refresh();
    y_->Refresh();
    z_->Refresh();
    replacement_->Refresh();
    const char* name = settings_.owner ? settings_.owner->GetName() : nullptr;
    fileName_->setText(ToQ(name ? name : ""));
}

// Returns the group's present choice, or the layout last put into layout_ when the group reports a
// negative value for no choice.
int TextInDialog::CurrentLayout() const
{
    const int v = layouts_->GetValue();
    return v < 0 ? layout_ : v;
}

// Fits the dependent controls to a layout without storing anything in the settings. For
// TextTripleRows, for example, X and Y start at 1, Y and Z are enabled and the label reads "Zeile
// &X:".
void TextInDialog::LayoutChanged(int layout)
{
    const bool withY = UsesY(layout);
    const int32_t low = layout == TextRows || layout == TextColumns ? 0 : 1;
    x_->SetRange(low, INT_MAX);
    y_->SetRange(low, INT_MAX);
    // Both ordinate set controls need an editable count, that is a positive one, as well as a
    // layout with a Y position.
    const bool counted = settings_.ordinateSets > 0;
    EnableCtrl(kOrdinateSets, counted && withY);
    EnableCtrl(kIndependentX, counted && withY);
    EnableCtrl(kY, withY);
    EnableCtrl(kZ, layout == TextTripleRows || layout == TextTripleColumns);
    const char* label = "&Erste Spalte:";
    if (layout == TextRows || layout == TextTripleRows)
        label = "Zeile &X:";
    else if (layout == TextColumns || layout == TextTripleColumns)
        label = "Spalte &X:";
    else if (layout == TextFree)
        label = "&Erste Zeile:";
    xLabel_->setText(ToQ(label));
}

// Takes the fields over one after the other and stops at the first one that refuses its input.
// Apply writes straight to the bound value, so fields accepted before a refusal have already
// changed the record. Layout, decimal character, placeholder and the check box follow only after
// all edits have passed.
bool TextInDialog::CanClose()
{
    const int layout = CurrentLayout();
    const bool matrix = layout == TextMatrixXY || layout == TextMatrix;
    if (!comments_->Apply() || !replacement_->Apply() || !x_->Apply())
        return false;
    if (!matrix && !y_->Apply())
        return false;
    if ((layout == TextTripleRows || layout == TextTripleColumns) && !z_->Apply())
        return false;
    // A count that is zero or negative in the record was only displayed and must keep its sign, so
    // it is not written back.
    if (!matrix && settings_.ordinateSets > 0) {
        if (!sets_->Apply())
            return false;
        settings_.ordinateSets = shownSets_;
    }
    settings_.layout = layout;
    settings_.decimal = decimals_->GetValue() == 1 ? ',' : '.';
    settings_.SetPlaceholder(FromQ(placeholder_->text()).substr(0, TextImportSettings::kPlaceholderDialogLength).c_str());
    if (independent_->isChecked())
        settings_.independentX |= 1;
    else
        settings_.independentX &= static_cast<uint8_t>(~1u);
    return true;
}

// Stores the input through CanClose before closing and sets the flag only once that has succeeded;
// a refused field leaves the dialog open with the flag still clear.
void TextInDialog::CmOkForAll()
{
    if (!CanClose())
        return;
    settings_.flags |= TextImportSettings::kOkForAll;
    Destroy(IDOK);
}

// Handles the commands for all files, the layout group and the file information here; everything
// else, such as Ok and Cancel, goes on to HDialog.
void TextInDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == kOkForAll) {
        CmOkForAll();
        return;
    }
    if (id == kLayoutGroup) {
        LayoutChanged(CurrentLayout());
        return;
    }
    if (id == kFileInfo) {
        // The text as the file information shows it, without loading.
        FileInfoRequest request;
        request.owner = this;
        request.mode = 6;
        request.fileName = FromQ(fileName_->text());
        OpenFileInfo(request);
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}
