// The controls and pages of the axis dialog.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

#include "diagram/AxisScale.h"
#include "diagram/LabelFormatPresets.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/AchsenDialog.h"
#include "plotwin/DiagLists.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogForm.h"
#include "ui/HTabControl.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/StrComboBox.h"
#include "ui/TxtEdit.h"

namespace {

// Half the largest double. With both limits inside this range, upper minus lower is at most 2 *
// 8.988465e307 = 1.797693e308, which a double can still hold; with the full range the difference
// could overflow to infinity.
constexpr double kLimit = 8.988465e307;
// The smallest normal float, used as the lower bound of the step, so that zero and negative steps
// are outside its range.
constexpr double kAchsenDialogBuildFloatMin = 1.1754943508222875e-38;

// The ids that belong to each page, labels and single boxes of groups included. A control added in
// a page builder needs its id in the list of the same page.
const int16_t kScaleIds[] = {1622, 1640, 1641, 1642, 1643, 1644, 1625, 1626, 1627, 1628, 1629, 1630, 1604, 1614,
                             1618, 1608, 1609, 1617, 1616, 1615, 1607, 1606, 1620, 1601, 1619, 1602, 1610, 1623,
                             1650, 1651, 1652, 1653, 1654, 1655, 1656, 1657, 1658, 1659, 1660, 1661, 1662,
                             1690, 1691};
// Of the six side boxes, 1771, 1772, 1775 and 1776 are listed here. The middle pair, 1773 and
// 1774, is in the position list, because that page shows them.
const int16_t kLabelIds[] = {1749, 1750, 1751, 1771, 1775, 1743, 1768, 1757, 1752, 1744, 1745, 1767, 1765, 1746, 1769,
                             1664, 1684, 1665, 1666, 1667, 1668, 1669, 1670, 1675, 1682, 1683, 1781, 1782, 1772, 1776};
const int16_t kPositionIds[] = {1747, 1777, 1778, 1773, 1753, 1754, 1741, 1770, 1758, 1760, 1761, 1762, 1671, 1672, 1673,
                                1674, 1685, 1686, 1676, 1677, 1678, 1679, 1680, 1681, 1783, 1784, 1748, 1779, 1780, 1774};
// The order fixes the page numbers 0, 1 and 2 and must match the order in which Build fills
// pages_. The counts follow the lists through std::size.
const HTabPage kPages[3] = {
    {kScaleIds, static_cast<int>(std::size(kScaleIds)), " &Skalierung  "},
    {kLabelIds, static_cast<int>(std::size(kLabelIds)), " &Beschriftung  "},
    {kPositionIds, static_cast<int>(std::size(kPositionIds)), " &Position und Stil  "},
};

// Registers the label under its id, so that the page lists can name it. Plain text format stops Qt
// from guessing that a caption is rich text.
QLabel* Static(HDialog* d, QWidget* page, int id, const char* text)
{
    auto* l = new QLabel(ToQ(text), page);
    l->setTextFormat(Qt::PlainText);
    d->AddCtrl(l, id);
    return l;
}

// A row: label, then the fields (side 1, side 2) in the columns after it.
void Row(QGridLayout* g, int row, QLabel* label, std::initializer_list<QWidget*> fields)
{
    // A null label leaves column 0 empty, and the fields then get no label attached.
    if (label)
        g->addWidget(label, row, 0);
    // The column advances for a null field too, so that a later field keeps its side: {nullptr, x}
    // would put x in column 2.
    int col = 1;
    for (QWidget* f : fields) {
        if (f) {
            g->addWidget(f, row, col);
            if (label)
                LabelField(label, f);
        }
        ++col;
    }
}

// A colour button paints its text as it is: without the access mark.
std::string WithoutAccessMark(const char* text)
{
    // Only the first mark goes: "Label&farbe" becomes "Labelfarbe". Text without a mark comes back
    // unchanged.
    std::string t = text;
    if (const size_t at = t.find('&'); at != std::string::npos)
        t.erase(at, 1);
    return t;
}

// Makes a check box with no bound variable. The object is a QCheckBox in every case, which is what
// permits the casts back to that type in BuildPositionPage.
QAbstractButton* Box(HDialog* d, QWidget* page, int id, const char* text)
{
    auto* b = new QCheckBox(ToQ(text), page);
    d->AddCtrl(b, id);
    return b;
}

}  // namespace

// Fills the grid from top to bottom with r as the next free row; the last widget of a row carries
// the r++. A control inserted in the middle of a row must not advance r.
QWidget* AchsenDialog::BuildScalePage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    link_ = new AxisLinkBox(page, kLink, d_, -1);
    AddCtrl(link_, kLink);
    // activated fires only for a choice made by the user, so selecting an entry from code does not
    // run the command.
    QObject::connect(link_, &QComboBox::activated, this, [this](int) { HandleCommand(kLink, CBN_SELCHANGE, link_); });
    Row(g, r++, Static(this, page, 1650, "S&kalieren wie:"), {link_});
    types_ = new RadioGroup(page, kTypes, 4, true, &type_);
    types_->setTitle(ToQ("Achsentyp"));
    const char* typeTexts[4] = {"ungete&ilt", "li&near geteilt", "&log (10\u00B2\u00B3,..)", "log (1,10,..)"};
    for (int i = 0; i < 4; ++i)
        types_->Button(i)->setText(ToQ(typeTexts[i]));
    AddCtrl(types_, kTypes);
    g->addWidget(types_, r++, 0, 1, 3);
    dataScaledCheck_ = new V16Check(page, kDataScaled, &dataScaled_);
    dataScaledCheck_->setText(ToQ("Daten &mitskalieren"));
    AddCtrl(dataScaledCheck_, kDataScaled);
    labelInterCheck_ = new V16Check(page, kLabelIntermediate, &labelInter_);
    labelInterCheck_->setText(ToQ("Zwis&chenteilungen beschriften"));
    AddCtrl(labelInterCheck_, kLabelIntermediate);
    reversedCheck_ = new V16Check(page, kReversed, &reversed_);
    reversedCheck_->setText(ToQ("&rückläufig"));
    AddCtrl(reversedCheck_, kReversed);
    g->addWidget(dataScaledCheck_, r, 0);
    g->addWidget(labelInterCheck_, r, 1);
    g->addWidget(reversedCheck_, r++, 2);
    // The mask 15 has four bits set, one for each box. The boxes are not registered here one by
    // one; the loop below finds them under the ids 1627 to 1630.
    lineFlagChecks_ = new BitCheck(page, kLineFlags, 15, &lineFlags_);
    const char* lineTexts[4] = {"ohne Achsenlinie", "x", "x", "//"};
    auto* lineRow = new QHBoxLayout;
    lineRow->addWidget(Static(this, page, 1662, "Achsenlinie:"));
    for (int i = 0; i < 4; ++i)
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kLineFlags + i)) {
            b->setText(ToQ(lineTexts[i]));
            lineRow->addWidget(b);
        }
    g->addLayout(lineRow, r++, 0, 1, 3);
    // Each entry holds the address of the member pointer, so that one loop can create the control
    // and store it in its member. The limits are held to kLimit, the step stays above zero and
    // shows 9 digits instead of 8.
    const struct {
        DblEdit** edit;
        int id, label;
        const char* text;
        double* var;
        double lo, hi;
        int digits;
    } edits[] = {
        {&lowerEdit_, kLower, 1651, "&Untergrenze", &lower_, -kLimit, kLimit, 8},
        {&upperEdit_, kUpper, 1652, "&Obergrenze", &upper_, -kLimit, kLimit, 8},
        {&factorEdit_, kFactor, 1653, "&Faktor", &factor_, -1.797693e308, 1.797693e308, 8},
        {&offsetEdit_, kOffset, 1654, "Offset", &offset_, -1.797693e308, 1.797693e308, 8},
        {&stepEdit_, kStep, 1655, "&Abstand", &step_, kAchsenDialogBuildFloatMin, 1.797693e308, 9},
        {&startEdit_, kStart, 1656, "Anfangsabstan&d", &start_, -1.797693e308, 1.797693e308, 8},
        {&endEdit_, kEnd, 1657, "&Endabstand", &end_, -1.797693e308, 1.797693e308, 8},
    };
    for (const auto& e : edits) {
        *e.edit = new DblEdit(page, e.id, e.var, e.lo, e.hi);
        (*e.edit)->SetDigits(e.digits);
        AddCtrl(*e.edit, e.id);
        // The limits of a logarithmic axis are decades; the unit shows beside them.
        if (e.id == kLower || e.id == kUpper)
            g->addWidget(Static(this, page, e.id == kLower ? kLowerUnit : kUpperUnit, "Dekaden"), r, 2);
        // Row takes the old r and moves on, so the unit label has to be placed before this call.
        // The lower limit gets row 4: its field is in column 1 and "Dekaden" in column 2 of the
        // same row.
        Row(g, r++, Static(this, page, e.label, e.text), {*e.edit});
    }
    unlabelledEdit_ = new S16Edit(page, kUnlabelled, &unlabelled_, 0, 32767);
    AddCtrl(unlabelledEdit_, kUnlabelled);
    Row(g, r++, Static(this, page, 1658, "Unbeschriftete Teilungen"), {unlabelledEdit_});
    intermediateEdit_ = new S16Edit(page, kIntermediate, &intermediate_, 0, 32767);
    AddCtrl(intermediateEdit_, kIntermediate);
    subdivision_ = new QComboBox(page);
    // Items are added in the order of the choices, so the index of an item is the index for
    // SubdivisionChoiceAt.
    for (int i = 0; i < kSubdivisionChoiceCount; ++i)
        subdivision_->addItem(ToQ(SubdivisionChoiceAt(i).text));
    AddCtrl(subdivision_, kSubdivision);
    // The number and the choice share one label and take columns 1 and 2.
    Row(g, r++, Static(this, page, 1659, "&Zwischenteilungen"), {intermediateEdit_, subdivision_});
    auto* autoRow = new QHBoxLayout;
    autoRow->addWidget(Static(this, page, 1660, "Automatisch:"));
    const struct {
        int id;
        const char* text;
    } buttons[] = {{kLimitsAndStep, "&Grenzen + Teilung"},
                   {kLimits, "Grenzen"},
                   {kExactLimits, "Grenzen e&xakt"},
                   {kDivision, "&Teilung"}};
    for (const auto& b : buttons) {
        QAbstractButton* button = AddButton(b.id, b.text);
        // AddButton belongs to the dialog. With the page as parent, the button is shown and hidden
        // together with the page.
        button->setParent(page);
        autoRow->addWidget(button);
    }
    g->addLayout(autoRow, r++, 0, 1, 3);
    // No member keeps this box, so other code has to look it up by kWithExtra.
    auto* extra = Box(this, page, kWithExtra, "Fehlerbalken und &Vektoren einbeziehen");
    g->addWidget(extra, r++, 0, 1, 3);
    // An empty label that gives the id 1661 from kScaleIds a control.
    g->addWidget(Static(this, page, 1661, ""), r++, 0);
    return page;
}

// Creates all six side boxes but places only four of them. The other two wait for
// BuildPositionPage, which must therefore run later.
QWidget* AchsenDialog::BuildLabelPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(Static(this, page, 1664, "Diese Achse"), r, 0);
    g->addWidget(Static(this, page, kHead1, "Y-Richtung"), r, 1);
    g->addWidget(Static(this, page, kHead2, "Z-Richtung"), r++, 2);
    // The mask 63 stands for six boxes in pairs: even offsets are for the first direction, odd
    // ones for the second. Offsets 0 and 1 draw ticks, 2 and 3 leave out subdivisions, 4 and 5
    // draw labels.
    sideChecks_ = new BitCheck(page, kSideFlags, 63, &sideFlags_);
    const char* sideTexts[6] = {"&Marken zeichnen", "Marken zeichnen", "nicht an &Zwischenteilungen",
                                "nicht an Zwischenteilungen", "&Labels zeichnen", "Labels zeichnen"};
    for (int i = 0; i < 6; ++i)
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kSideFlags + i))
            b->setText(ToQ(sideTexts[i]));
    // Offset 0 goes in column 1 and offset 1 in column 2, below the heading of their direction.
    g->addWidget(FindCtrl(this, kSideFlags), r, 1);
    g->addWidget(FindCtrl(this, kSideFlags + 1), r++, 2);
    g->addWidget(FindCtrl(this, kSideFlags + 4), r, 1);
    g->addWidget(FindCtrl(this, kSideFlags + 5), r++, 2);
    freeFormatCheck_ = new V16Check(page, kFreeFormat, &freeFormat_);
    freeFormatCheck_->setText(ToQ("&Freies Labelformat:"));
    AddCtrl(freeFormatCheck_, kFreeFormat);
    formatBox_ = new VComboBox(page, kFormat, kLabelFormatPresetRows, format_, sizeof format_);
    AddCtrl(formatBox_, kFormat);
    QAbstractButton* help = AddButton(kFormatHelp, "?");
    help->setParent(page);
    g->addWidget(freeFormatCheck_, r, 0);
    g->addWidget(formatBox_, r, 1);
    g->addWidget(help, r++, 2);
    // The check box doubles as the label of the format field, so there is no separate static text.
    LabelField(freeFormatCheck_, formatBox_);
    minDigitsEdit_ = new S16Edit(page, kMinDigits, &minDigits_, 2, 12);
    AddCtrl(minDigitsEdit_, kMinDigits);
    Row(g, r++, Static(this, page, kMinDigitsLabel, "M&indeststellenzahl der Labels"), {minDigitsEdit_});
    roundingEdit_ = new S16Edit(page, kRounding, &rounding_, 0, 32767);
    AddCtrl(roundingEdit_, kRounding);
    Row(g, r++, Static(this, page, 1666, "Ma&ximaler Rundungsfehler (%)"), {roundingEdit_});
    const struct {
        DblEdit** edit;
        int id, label;
        const char* text;
        double* var;
    } edits[] = {
        {&outerTickEdit_, kOuterTick, 1667, "Außenliegender &Teil der Marken", &outerTick_},
        {&tickLabelEdit_, kTickLabel, 1668, "Absta&nd  Marke - Label", &tickLabel_},
        {&labelTextEdit_, kLabelText, 1669, "Abstan&d  Label - Beschriftung", &labelText_},
    };
    // No range and no digit count are passed here, so these fields keep the defaults of DblEdit,
    // unlike those on the scale page.
    for (const auto& e : edits) {
        *e.edit = new DblEdit(page, e.id, e.var);
        AddCtrl(*e.edit, e.id);
        Row(g, r++, Static(this, page, e.label, e.text), {*e.edit});
    }
    textEdit_ = new TxtEdit(page, kText, text_, sizeof text_);
    AddCtrl(textEdit_, kText);
    Row(g, r++, Static(this, page, 1670, "&Achsentext"), {textEdit_});
    // The rows below this heading hold settings for all axes, so they do not belong to the shown
    // axis alone.
    g->addWidget(Static(this, page, 1683, "Alle Achsen"), r++, 0);
    textCentredCheck_ = new V16Check(page, kTextCentred, &textCentred_);
    textCentredCheck_->setText(ToQ("&zentrieren (alle Achsen)"));
    AddCtrl(textCentredCheck_, kTextCentred);
    leadingZerosCheck_ = new V16Check(page, kLeadingZeros, &leadingZeros_);
    leadingZerosCheck_->setText(ToQ("&Vornullen immer anzeigen"));
    AddCtrl(leadingZerosCheck_, kLeadingZeros);
    g->addWidget(textCentredCheck_, r, 0);
    g->addWidget(leadingZerosCheck_, r++, 1);
    // The lower bound of 1 rules out a size of zero. The upper bound is 32767 although the
    // variable is unsigned and could hold 65535.
    tickLengthEdit_ = new U16Edit(page, kTickLength, &tickPercent_, 1, 32767);
    AddCtrl(tickLengthEdit_, kTickLength);
    Row(g, r++, Static(this, page, 1675, "&Größe der Marken (%)"), {tickLengthEdit_});
    interTickEdit_ = new U16Edit(page, kInterTick, &interTick_, 1, 32767);
    AddCtrl(interTickEdit_, kInterTick);
    Row(g, r++, Static(this, page, 1682, "R&elative Größe von Zwischenteilungen (%)"), {interTickEdit_});
    g->addWidget(Static(this, page, 1684, ""), r++, 0);
    return page;
}

// Needs the side boxes from BuildLabelPage. If it ran first, the lookups below would find nothing
// and the two boxes would be missing from this page.
QWidget* AchsenDialog::BuildPositionPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    g->addWidget(Static(this, page, 1686, "Diese Achse"), r, 0);
    g->addWidget(Static(this, page, kHead3, "Y-Richtung"), r, 1);
    g->addWidget(Static(this, page, kHead4, "Z-Richtung"), r++, 2);
    pos1Edit_ = new DblEdit(page, kPos1, &pos1_);
    pos2Edit_ = new DblEdit(page, kPos2, &pos2_);
    AddCtrl(pos1Edit_, kPos1);
    AddCtrl(pos2Edit_, kPos2);
    Row(g, r++, Static(this, page, 1671, "Positio&n der Achse"), {pos1Edit_, pos2Edit_});
    // The segment length is limited to 0 to 1, while the positions above have no range of their
    // own.
    grid1Edit_ = new DblEdit(page, kGrid1, &grid1_, 0, 1);
    grid2Edit_ = new DblEdit(page, kGrid2, &grid2_, 0, 1);
    AddCtrl(grid1Edit_, kGrid1);
    AddCtrl(grid2Edit_, kGrid2);
    Row(g, r++, Static(this, page, 1672, "Raster:  Seg&mentlänge"), {grid1Edit_, grid2Edit_});
    dotted1_ = static_cast<QCheckBox*>(Box(this, page, kDotted1, "gep&unktet"));
    dotted2_ = static_cast<QCheckBox*>(Box(this, page, kDotted2, "gepunktet"));
    g->addWidget(dotted1_, r, 1);
    g->addWidget(dotted2_, r++, 2);
    // The box was created with the label page as parent. Adding it to this grid makes Qt move it
    // to this page, so it follows the visibility of this page from then on.
    if (auto* b = FindCtrlAs<QAbstractButton>(this, kSideFlags + 2))
        g->addWidget(b, r, 1);
    if (auto* b = FindCtrlAs<QAbstractButton>(this, kSideFlags + 3))
        g->addWidget(b, r, 2);
    // Advanced outside both conditions, so the row is used up whether or not the boxes were found.
    ++r;
    g->addWidget(Static(this, page, 1680, "Alle Achsen"), r++, 0);
    // The last column is the lower bound: the arrow size may be 0, the two line widths start at 1.
    const struct {
        U16Edit** edit;
        int id, label;
        const char* text;
        uint16_t* var;
        uint16_t lo;
    } edits[] = {
        {&arrowEdit_, kArrow, 1673, "Pfeilgröße (in %)", &arrow_, 0},
        {&lineWidthEdit_, kLineWidth, 1674, "&Linienstärke (in %)", &lineWidth_, 1},
        {&gridWidthEdit_, kGridWidth, 1685, "Rasterlinienstär&ke (relativ, in %)", &gridWidth_, 1},
    };
    for (const auto& e : edits) {
        *e.edit = new U16Edit(page, e.id, e.var, e.lo, 32767);
        AddCtrl(*e.edit, e.id);
        Row(g, r++, Static(this, page, e.label, e.text), {*e.edit});
    }
    arrowFilledCheck_ = new V16Check(page, kArrowFilled, &arrowFilled_);
    arrowFilledCheck_->setText(ToQ("gefüll&t"));
    AddCtrl(arrowFilledCheck_, kArrowFilled);
    g->addWidget(arrowFilledCheck_, r++, 1);
    const struct {
        int id, label;
        const char* text;
        uint32_t* var;
    } colors[4] = {{kAxisColor, 1676, "&Achsenfarbe", &axisColor_},
                   {kGridColor, 1677, "&Rasterfarbe", &gridColor_},
                   {kLabelColor, 1678, "Label&farbe", &labelColor_},
                   {kCaptionColor, 1679, "B&eschriftungsfarbe", &captionColor_}};
    // The table is local, but its var entries point to members, so the addresses given to the
    // buttons stay valid after this method. The index i links an entry to its place in colors_.
    for (int i = 0; i < 4; ++i) {
        colors_[i] = new ColorPickControl(page, colors[i].id, 0, 0, colors[i].var);
        colors_[i]->setText(ToQ(WithoutAccessMark(colors[i].text)));
        AddCtrl(colors_[i], colors[i].id);
        // The caption is painted on the button itself, so this label stays empty and merely gives
        // the listed id a control.
        g->addWidget(Static(this, page, colors[i].label, ""), r, 0);
        g->addWidget(colors_[i], r++, 1);
    }
    g->addWidget(Static(this, page, 1681, ""), r++, 0);
    return page;
}

// Puts the axis list with its buttons on the left, the tab and the pages on the right, and the
// button row below. index_ must be set before this runs, because the axis list takes it on
// creation.
void AchsenDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    axes_ = new AxisList(this, kAxisList, d_, index_);
    AddCtrl(axes_, kAxisList);
    // currentRowChanged also fires when code changes the row, not just on a click, so refilling or
    // selecting in the list runs the command as well. The connection is made after construction,
    // so a selection made inside the constructor does not.
    QObject::connect(axes_, &QListWidget::currentRowChanged, this,
                     [this](int) { HandleCommand(kAxisList, LBN_SELCHANGE, axes_); });
    auto* keys = new QLabel(ToQ("&1, &2, .., +/-"), this);
    keys->setTextFormat(Qt::PlainText);
    AddCtrl(keys, kKeyLegend);
    LabelField(keys, axes_);
    auto* left = new QVBoxLayout;
    left->addWidget(keys);
    left->addWidget(axes_, 1);
    // The first entry spells out its pair type because the list type is deduced from it; the bare
    // braces after it could not supply one.
    for (const auto& [id, text] : {std::pair<int, const char*>{kDelete, "Achse l&öschen"},
                                   {kNewAxes, "Neue Achsen"},
                                   {kAssign, "Kurven zuordnen"}})
        left->addWidget(AddButton(id, text));
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    tab_ = new HTabControl(this, kTab, kPages, 3);
    AddCtrl(tab_, kTab);
    right->addWidget(tab_);
    // The order matters: the label page creates the side boxes that the position page takes over.
    pages_[0] = BuildScalePage();
    pages_[1] = BuildLabelPage();
    pages_[2] = BuildPositionPage();
    // All pages stand in the same column. A hidden page takes no room in the layout, so the
    // visible one sits directly below the tab.
    for (QWidget* p : pages_)
        right->addWidget(p);
    // Takes up the spare height, so that a short page stays at the top.
    right->addStretch(1);
    // The stretch factor gives spare width to the pages and not to the list column.
    top->addLayout(right, 1);
    main->addLayout(top, 1);
    main->addLayout(AddButtonRow({{IDOK, "Ok"},
                                  {IDCANCEL, "Abbrechen"},
                                  {CM_RESTORE, "&Wiederherstellen"},
                                  {CM_APPLY, "&Übernehmen"},
                                  {CM_HELPBUTTON, "&Hilfe"}}));
    SetSelectionList(axes_, false);
}
