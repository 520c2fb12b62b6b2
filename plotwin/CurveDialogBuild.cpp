// The controls and the six pages of the curve dialog.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <iterator>

#include "diagram/LabelFormatPresets.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/CurveDialog.h"
#include "plotwin/DiagLists.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorEdit.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogForm.h"
#include "ui/FileComboBox.h"
#include "ui/HEdit.h"
#include "ui/HTabControl.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/StrComboBox.h"

namespace {

// Creates the curve dialog's controls, lays them out and ties them to the dialog's member
// variables. Build sets up the curve list, colour and width on the left, then the tab control and
// the six pages that the Build...Page functions return. A control gets its id when it is made, the
// number fields and colour pickers also the address of the member they edit, and AddCtrl enters it
// in the dialog so that it can be found by id. A field has to exist before its caption, because
// the caption is linked to it. The id tables tell the tab control which ids belong to which page.
constexpr double kLimitCurveDialogBuild = 1.797693e308;
// The picker entry "Keine eigene Farbe".
constexpr int kNoOwnColor = 4;

// Captions are listed along with the fields: 3010 is the text "Muster-Code" made in BuildLinePage.
// An id added to that page belongs in here too, since this table is all the tab control is told
// about the page's content.
const int16_t kLineIds[] = {2941, 2779, 2780, 2781, 2782, 2783, 3030, 2813, 2814, 2812, 2816, 3022, 2772, 2914, 3010,
                            2908, 3011, 2907, 2960, 2961, 2962, 2963, 3012, 2964, 2756, 2762, 2777, 3013, 2909};
const int16_t kSymbolIds[] = {2910, 3014, 2906, 3109, 3110, 3111, 3112, 3113, 3114, 3115, 3116, 3117, 3118,
                              3119, 3120, 3121, 3101, 3102, 2902, 3015, 2903, 3017, 2904, 2755, 3016, 3021, 2932};
const int16_t kLabelIdsCurveDialogBuild[] = {2926, 3018, 2925, 3019, 2920, 2929, 2927, 2928, 2919, 2934, 2935,
                             2936, 2937, 2938, 2939, 2940, 3020, 2917, 2916, 2918};
const int16_t kColorIds[] = {2784, 2785, 2786, 2787, 2788, 2789, 2790, 2791, 2792, 2793, 2794, 2795, 2796, 2797,
                             2798, 2845, 2846, 2847, 2848, 3032, 2818, 3033, 2819, 3034, 2827, 3035, 2825, 3036,
                             2820, 3037, 2821, 3038, 2849, 3039, 2822, 3040, 2824, 2829, 2828};
const int16_t kLightIds[] = {3041, 2811, 3042, 3043, 3044, 3045, 3046, 3047, 2835,
                             2830, 2840, 2836, 2831, 2841, 2837, 2832, 2842, 2810};
const int16_t kSectionIds[] = {2955, 2950, 2951, 2952, 2953, 2954, 2956, 2957, 2958};
// The rows carry no PG_ name, so only their place ties a title and its ids to a page. They stand
// in the order in which Build fills pages_; moving a row alone would put a title over the wrong
// controls.
const HTabPage kPagesCurveDialogBuild[CurveDialog::PG_Count] = {
    {kLineIds, static_cast<int>(std::size(kLineIds)), "&Kurve"},
    {kSymbolIds, static_cast<int>(std::size(kSymbolIds)), "&Symbol, Balken"},
    {kLabelIdsCurveDialogBuild, static_cast<int>(std::size(kLabelIdsCurveDialogBuild)), "&Datenlabel"},
    {kColorIds, static_cast<int>(std::size(kColorIds)), "F&arbkodierung"},
    {kLightIds, static_cast<int>(std::size(kLightIds)), "Lichter"},
    {kSectionIds, static_cast<int>(std::size(kSectionIds)), "S&chnitte"},
};

// Makes a caption and, if a buddy is given, links it to that field. The buddy must therefore be
// built before this is called, which is why the page functions create their edits first and their
// captions while filling the grid.
QLabel* CurveDialogBuildStatic(HDialog* d, QWidget* page, int id, const char* text, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(ToQ(text), page);
    // Id 0 means no registration. Build uses it for the colour and width captions outside the
    // pages, which no lookup by id needs to reach.
    if (id)
        d->AddCtrl(l, id);
    if (buddy)
        LabelField(l, buddy);
    return l;
}

// Labels the buttons in order from index 0. The group must have been made with at least as many
// buttons as there are texts, since the result of Button is used unchecked.
void SetTexts(RadioGroup* g, std::initializer_list<const char*> texts)
{
    int i = 0;
    for (const char* t : texts)
        g->Button(i++)->setText(ToQ(t));
}

// Labels check boxes with consecutive ids, found through the dialog and not through the BitCheck
// that made them. The BitCheck must exist by then. For kRefShown the three texts go to kRefShown,
// kRefShown + 1 and kRefShown + 2.
void SetBoxTexts(HDialog* d, int firstId, std::initializer_list<const char*> texts)
{
    // The id advances even when no button is found, so a missing box loses its own text but does
    // not shift the texts of those after it.
    int id = firstId;
    for (const char* t : texts)
        if (auto* b = FindCtrlAs<QAbstractButton>(d, id++))
            b->setText(ToQ(t));
}

// Makes a colour button that edits *var and registers it at once, so callers must not call AddCtrl
// for it again. The control is given the address, so var has to be a member that lives as long as
// the dialog, not a local.
ColorPickControl* Pick(HDialog* d, QWidget* page, int id, uint32_t* var)
{
    auto* p = new ColorPickControl(page, id, 0, kNoOwnColor, var);
    p->setText(ToQ("Farbe"));
    d->AddCtrl(p, id);
    return p;
}

}  // namespace

QWidget* CurveDialog::BuildLinePage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    // r is the current grid row. The last cell placed in a row uses r++, so a field added to the
    // end of a row must take over that increment.
    int r = 0;
    // Check16 takes its text here but no variable, unlike the edits below, which are given the
    // address of their value. Its state has to be carried to and from the dialog's data
    // separately.
    patternedCheck_ = new Check16(page, kPatterned, "&Muster für Kurvenlinien:");
    AddCtrl(patternedCheck_, kPatterned);
    // The lower limit of 1 keeps a pattern code of 0 out; 32767 is the largest value a signed
    // 16-bit variable can hold.
    patternEdit_ = new S16Edit(page, kPattern, &pattern_, 1, 32767);
    AddCtrl(patternEdit_, kPattern);
    densityEdit_ = new S16Edit(page, kDensity, &density_, 1, 32767);
    AddCtrl(densityEdit_, kDensity);
    g->addWidget(patternedCheck_, r++, 0, 1, 4);
    g->addWidget(CurveDialogBuildStatic(this, page, 3010, "Muster-Code", patternEdit_), r, 0);
    g->addWidget(patternEdit_, r, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 3011, "Musterdichte", densityEdit_), r, 2);
    g->addWidget(densityEdit_, r++, 3);

    // Four buttons, matched by the four texts below; both counts must change together.
    lineGroup_ = new RadioGroup(page, kLineGroup, 4, true);
    lineGroup_->setTitle(ToQ("Linien"));
    SetTexts(lineGroup_, {"keine Kur&ve", "Kurvenlinie &zeichnen bis Steigungen (in Grad):", "Längslinien ( / / / )",
                          "&Gitternetz"});
    AddCtrl(lineGroup_, kLineGroup);
    slopeEdit_ = new DblEdit(page, kSlope, &slope_, 0, 90);
    AddCtrl(slopeEdit_, kSlope);
    // Button 1 is the second one, "Kurvenlinie zeichnen bis Steigungen", whose text runs on into
    // the slope field. Reordering the texts means changing this index and the one in PlaceBeside.
    LabelField(lineGroup_->Button(1), slopeEdit_);
    lineGroup_->PlaceBeside(1, slopeEdit_);
    g->addWidget(lineGroup_, r++, 0, 1, 3);

    g->addWidget(CurveDialogBuildStatic(this, page, 3030, "Flächenfarben:"), r++, 0, 1, 4);
    // One row for each surface colour: picker id, caption id, caption text and the variable
    // edited. The row number is also the index into surfaceColors_, so the order fixes which
    // picker is which: 0 is the upper side, 1 the underside, 2 the underside's lines.
    const struct {
        int id, label;
        const char* text;
        uint32_t* var;
    } surface[3] = {{kColorA, 2813, "&Oberseite", &colorA_},
                    {kColorB, 2812, "&Unterseite", &colorB_},
                    {kMeshColor, 3022, "Li&nien der Unterseite", &meshColor_}};
    // The picker comes first because its caption needs it as buddy. Both share row r, and only the
    // picker's cell moves on to the next.
    for (int i = 0; i < 3; ++i) {
        surfaceColors_[i] = Pick(this, page, surface[i].id, surface[i].var);
        g->addWidget(CurveDialogBuildStatic(this, page, surface[i].label, surface[i].text, surfaceColors_[i]), r, 0);
        g->addWidget(surfaceColors_[i], r++, 1);
    }

    connectionGroup_ = new RadioGroup(page, kConnection, 3, true);
    connectionGroup_->setTitle(ToQ("Verbindung"));
    SetTexts(connectionGroup_, {"l&inear", "kubische Splines", "&B-Splines,"});
    AddCtrl(connectionGroup_, kConnection);
    degreeEdit_ = new S16Edit(page, kDegree, &degree_, 2, 20);
    AddCtrl(degreeEdit_, kDegree);
    // The group covers rows r and r + 1 in columns 0 and 1. The caption "Ordnung:" and its field
    // sit in row r + 1, level with the lower end of the group, so that they continue the last
    // button's text "B-Splines,". Hence r moves on by 2 afterwards.
    g->addWidget(connectionGroup_, r, 0, 2, 2);
    g->addWidget(CurveDialogBuildStatic(this, page, 3012, "Ordnung:", degreeEdit_), r + 1, 2);
    g->addWidget(degreeEdit_, r + 1, 3);
    r += 2;

    transparentCheck_ = new Check16(page, kTransparent, "&transparente Flächen und Säulen (falls nicht farbkodiert)");
    AddCtrl(transparentCheck_, kTransparent);
    g->addWidget(transparentCheck_, r++, 0, 1, 4);
    g->addWidget(AddButton(kContours, "K&onturlinien und -flächen"), r++, 0, 1, 2);
    // The second number is a bit mask on edgeBits_. Mask 2 has a single bit set, so there is one
    // box and one text; its widget is fetched by id for the grid.
    edgeCheck_ = new BitCheck(page, kEdgeOff, 2, &edgeBits_);
    SetBoxTexts(this, kEdgeOff, {"Randinterpolation aus (alle Kurven)"});
    g->addWidget(FindCtrl(this, kEdgeOff), r++, 0, 1, 4);
    splineDensityEdit_ = new U16Edit(page, kSplineDensity, &splineDensity_, 2, 65535);
    AddCtrl(splineDensityEdit_, kSplineDensity);
    g->addWidget(CurveDialogBuildStatic(this, page, 3013, "Interpolationsdichte (alle Datensätze)", splineDensityEdit_), r, 0, 1, 3);
    g->addWidget(splineDensityEdit_, r++, 3);
    // By now r is the first unused row. Giving it all the stretch lets it swallow the spare
    // height, so the controls stay together at the top when the page is taller than its content.
    g->setRowStretch(r, 1);
    return page;
}

// Builds the page for symbols and bars. The symbol shapes take a block of three grid rows, with
// the fill box to their right; the bar settings follow below, one caption and field to a row.
QWidget* CurveDialog::BuildSymbolPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    symbolsCheck_ = new Check16(page, kSymbolsDrawn, "Symbole &zeichnen");
    AddCtrl(symbolsCheck_, kSymbolsDrawn);
    symbolSizeEdit_ = new S16Edit(page, kSymbolSize, &symbolSize_, 1, 10000);
    AddCtrl(symbolSizeEdit_, kSymbolSize);
    g->addWidget(symbolsCheck_, r, 0);
    g->addWidget(CurveDialogBuildStatic(this, page, 3014, "&Größe in %", symbolSizeEdit_), r, 1);
    g->addWidget(symbolSizeEdit_, r++, 2);

    // Twelve buttons for twelve texts, indexed 0 to 11. The last one, for a character or code, is
    // completed by charEdit_, so the index 11 used twice below has to follow any change in the
    // list.
    shapeGroup_ = new RadioGroup(page, kShape, 12, true);
    shapeGroup_->setTitle(ToQ("Symbol"));
    SetTexts(shapeGroup_, {"K&reis", "3-&Eck Spitze", "3-Eck Basis", "&Quadrat", "Dia&mant", "Ster&n", "Sechseck",
                           "Kreuz ( + )", "Kreuz ( X )", "Kreuz (6-fach)", "Kreuz (8-fach)",
                           "Zeichen (''x'')\noder Code:"});
    shapeGroup_->ArrangeInColumns(2);
    AddCtrl(shapeGroup_, kShape);
    charEdit_ = new HEdit(page, kCharSymbol, 5);
    AddCtrl(charEdit_, kCharSymbol);
    LabelField(shapeGroup_->Button(11), charEdit_);
    shapeGroup_->PlaceBeside(11, charEdit_);
    filledCheck_ = new Check16(page, kFilled, "S&ymbole füllen");
    AddCtrl(filledCheck_, kFilled);
    // The group spans three rows and two columns. The fill box shares its first row in column 2
    // and is aligned to the top, as it would otherwise be centred in its cell; r then skips all
    // three rows.
    g->addWidget(shapeGroup_, r, 0, 3, 2);
    g->addWidget(filledCheck_, r, 2, Qt::AlignTop);
    r += 3;

    // V16Check takes the variable in its constructor and gets its text by a separate call, the
    // reverse of Check16.
    barsCheck_ = new V16Check(page, kBars, &barsOn_);
    barsCheck_->setText(ToQ("&Balken zeichnen"));
    AddCtrl(barsCheck_, kBars);
    g->addWidget(barsCheck_, r++, 0);
    // The width is a fraction from 0 to 1, whereas the depth below is a percentage from 0 to
    // 10000.
    barWidthEdit_ = new DblEdit(page, kBarWidth, &barWidth_, 0, 1);
    // The limits lie just below the largest double, so practically every finite number is accepted
    // as base.
    barBaseEdit_ = new DblEdit(page, kBarBase, &barBase_, -kLimitCurveDialogBuild, kLimitCurveDialogBuild);
    barDepthEdit_ = new U16Edit(page, kBarDepth, &barDepth_, 0, 10000);
    AddCtrl(barWidthEdit_, kBarWidth);
    AddCtrl(barBaseEdit_, kBarBase);
    AddCtrl(barDepthEdit_, kBarDepth);
    g->addWidget(CurveDialogBuildStatic(this, page, 3015, "Balkenbreite", barWidthEdit_), r, 0);
    g->addWidget(barWidthEdit_, r++, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 3017, "Bas&is", barBaseEdit_), r, 0);
    g->addWidget(barBaseEdit_, r++, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 3016, "&Tiefe (in %)", barDepthEdit_), r, 0);
    g->addWidget(barDepthEdit_, r++, 1);
    fillPick_ = Pick(this, page, kFillColor, &fillColor_);
    g->addWidget(CurveDialogBuildStatic(this, page, 3021, "Randfarbe von Balken und gefüllten Symbolen", fillPick_), r, 0);
    g->addWidget(fillPick_, r++, 1);
    g->setRowStretch(r, 1);
    return page;
}

// Builds the page for the data point labels: whether and how often they appear, then size, colour,
// number format, alignment and angle.
QWidget* CurveDialog::BuildLabelPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    // This edit brings its own check box. The interval can be entered from 1 up to the largest
    // signed 32-bit number; whether points are labelled at all is shown by the box and not by an
    // interval of 0.
    intervalEdit_ = new S32ChkEdit(page, kLabelInterval);
    intervalEdit_->SetVarRange(&interval_, 1, 2147483647);
    AddCtrl(intervalEdit_, kLabelInterval);
    // The box comes from the edit, so none is created here. It still needs a registration of its
    // own under kLabelsShown, besides that of the edit.
    edCheck* shown = intervalEdit_->SignBox();
    shown->setText(ToQ("Datenpunkte b&eschriften"));
    AddCtrl(shown, kLabelsShown);
    // Each toggle goes to FollowSignBox with the interval edit. Naming the dialog as context makes
    // Qt drop the connection when the dialog is destroyed, so the captured pointer is not used
    // after that.
    QObject::connect(shown, &QAbstractButton::toggled, this, [this] { FollowSignBox(intervalEdit_); });
    g->addWidget(shown, r++, 0, 1, 2);
    g->addWidget(CurveDialogBuildStatic(this, page, 3018, "&Intervall", intervalEdit_), r, 0);
    g->addWidget(intervalEdit_, r++, 1);
    labelSizeEdit_ = new S16Edit(page, kLabelSize, &labelSize_, 1, 10000);
    AddCtrl(labelSizeEdit_, kLabelSize);
    g->addWidget(CurveDialogBuildStatic(this, page, 3019, "&Größe (%)", labelSizeEdit_), r, 0);
    g->addWidget(labelSizeEdit_, r++, 1);
    asCurveCheck_ = new V16Check(page, kLabelAsCurve, &asCurve_);
    asCurveCheck_->setText(ToQ("Farbe wie K&urve"));
    AddCtrl(asCurveCheck_, kLabelAsCurve);
    g->addWidget(asCurveCheck_, r++, 0, 1, 2);

    // sizeof gives the combo box the room in format_ and is right only while format_ is an array.
    // If it became a pointer, the size of the pointer would be passed.
    formatBox_ = new VComboBox(page, kFormat, kLabelFormatPresetRows, format_, sizeof format_);
    AddCtrl(formatBox_, kFormat);
    auto* formatRow = new QHBoxLayout;
    // The stretch of 1 gives the format box the spare width, while the help button keeps its own
    // size.
    formatRow->addWidget(formatBox_, 1);
    formatRow->addWidget(AddButton(kFormatHelp, "?"));
    g->addWidget(CurveDialogBuildStatic(this, page, 3020, "F&ormat:", formatBox_), r, 0);
    g->addLayout(formatRow, r++, 1, 1, 3);

    alignGroup_ = new RadioGroup(page, kAlignGroup, 3, true);
    alignGroup_->setTitle(ToQ("Ausrichtung"));
    SetTexts(alignGroup_, {"&linksbündig", "&zentriert", "&rechtsbündig"});
    AddCtrl(alignGroup_, kAlignGroup);
    // Mask 32 | 64 | 128 has three bits and so three boxes, with the ids kBelow to kBelow + 2. The
    // texts and the loop below depend on that count.
    vertical_ = new BitCheck(page, kBelow, 32 | 64 | 128, &alignBits_);
    SetBoxTexts(this, kBelow, {"un&terhalb", "&mittig", "oberhalb"});
    auto* verticalBox = new QVBoxLayout;
    for (int i = 0; i < 3; ++i)
        verticalBox->addWidget(FindCtrl(this, kBelow + i));
    g->addWidget(alignGroup_, r, 0, 1, 2);
    g->addLayout(verticalBox, r++, 2, 1, 2);

    angleEdit_ = new S16Edit(page, kLabelAngle, &angle_, -360, 360);
    AddCtrl(angleEdit_, kLabelAngle);
    g->addWidget(CurveDialogBuildStatic(this, page, 2927, "&Winkel in Grad:", angleEdit_), r, 0);
    g->addWidget(angleEdit_, r++, 1);
    relativeCheck_ = new Check16(page, kAngleRelative, "&von der Kurve ausgehen");
    AddCtrl(relativeCheck_, kAngleRelative);
    g->addWidget(relativeCheck_, r++, 0, 1, 2);
    g->addWidget(AddButton(kGetData, "Date&n beschaffen"), r++, 0);
    g->setRowStretch(r, 1);
    return page;
}

// Builds the colour coding page: what is coded, by which value, the two end colours, and the
// colour reference with its position and size. Most rows hold two pairs of caption and field, in
// columns 0 and 1 and in columns 2 and 3.
QWidget* CurveDialog::BuildColorPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    // 15 is 1 + 2 + 4 + 8, which gives four boxes; the loop below fetches the same four by their
    // consecutive ids.
    useChecks_ = new BitCheck(page, kUseLines, 15, &scaleUse_);
    SetBoxTexts(this, kUseLines, {"Li&nien", "Fl&ächen", "S&ymbole", "&Balken"});
    auto* useRow = new QHBoxLayout;
    useRow->addWidget(CurveDialogBuildStatic(this, page, 2784, "Farbkodierung für:"));
    for (int i = 0; i < 4; ++i)
        useRow->addWidget(FindCtrl(this, kUseLines + i));
    useRow->addStretch(1);
    g->addLayout(useRow, r++, 0, 1, 4);

    sourceGroup_ = new RadioGroup(page, kSource, 8, true);
    sourceGroup_->setTitle(ToQ("Farbe nach"));
    SetTexts(sourceGroup_, {"Y-&Wert", "Z = RGB-Wert", "Neigewinkel", "Z Maximum", "Z Minimum", "Drehwinkel", "&Index",
                            "Zusatz-Datenfeld"});
    sourceGroup_->ArrangeInColumns(2);
    AddCtrl(sourceGroup_, kSource);
    // The group covers two rows, and the button for extra data is set at the bottom of the second,
    // beside the group.
    g->addWidget(sourceGroup_, r, 0, 2, 3);
    g->addWidget(AddButton(kExtraData, "&Ext. Daten"), r + 1, 3, Qt::AlignBottom);
    r += 2;

    endPick_ = Pick(this, page, kEndColor, &endColor_);
    startPick_ = Pick(this, page, kStartColor, &startColor_);
    g->addWidget(CurveDialogBuildStatic(this, page, 2845, "Farbe an der &Obergrenze ", endPick_), r, 0);
    g->addWidget(endPick_, r, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 2847, "Farbe an der &Untergrenze", startPick_), r, 2);
    g->addWidget(startPick_, r++, 3);
    saturationEdit_ = new S16Edit(page, kSaturation, &saturation_, 0, 100);
    hueEdit_ = new S16Edit(page, kHueTurns, &hueTurns_, -10000, 10000);
    AddCtrl(saturationEdit_, kSaturation);
    AddCtrl(hueEdit_, kHueTurns);
    g->addWidget(CurveDialogBuildStatic(this, page, 3032, "Betonung &Zwischenfarben (%)", saturationEdit_), r, 0);
    g->addWidget(saturationEdit_, r, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 3033, "Farbweg &Verlängerungen", hueEdit_), r, 2);
    g->addWidget(hueEdit_, r++, 3);

    g->addWidget(CurveDialogBuildStatic(this, page, 3034, "Farbreferenz:"), r++, 0, 1, 4);
    refChecks_ = new BitCheck(page, kRefShown, 7, &refFlags_);
    SetBoxTexts(this, kRefShown, {"Farb&referenz anzeigen", "Rahmen zeichnen", "Beschriften (wie Ordinate)"});
    auto* refRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i)
        refRow->addWidget(FindCtrl(this, kRefShown + i));
    refRow->addStretch(1);
    g->addLayout(refRow, r++, 0, 1, 4);
    refFieldsEdit_ = new S16Edit(page, kRefFields, &refFields_, 1, 1000);
    AddCtrl(refFieldsEdit_, kRefFields);
    g->addWidget(CurveDialogBuildStatic(this, page, 3035, "Felderzahl", refFieldsEdit_), r, 0);
    g->addWidget(refFieldsEdit_, r++, 1);
    const struct {
        int id, label;
        const char* text;
    } positions[3] = {{kRefX, 3036, "&X-Position"}, {kRefY, 3037, "Y-Position"}, {kRefZ, 3038, "Z-Position"}};
    // These rows use r + i and leave r alone, because width and height are placed beside them
    // afterwards. With r = 10, X, Y and Z go to rows 10, 11 and 12, width to row 10 and height to
    // row 11 in columns 2 and 3; only then does r become 13.
    for (int i = 0; i < 3; ++i) {
        refPosEdit_[i] = new DblEdit(page, positions[i].id, &refPos_[i], -1000, 1000);
        AddCtrl(refPosEdit_[i], positions[i].id);
        g->addWidget(CurveDialogBuildStatic(this, page, positions[i].label, positions[i].text, refPosEdit_[i]), r + i, 0);
        g->addWidget(refPosEdit_[i], r + i, 1);
    }
    refWidthEdit_ = new S16Edit(page, kRefWidth, &refWidth_, 0, 10000);
    refLengthEdit_ = new S16Edit(page, kRefLength, &refLength_, 0, 10000);
    AddCtrl(refWidthEdit_, kRefWidth);
    AddCtrl(refLengthEdit_, kRefLength);
    g->addWidget(CurveDialogBuildStatic(this, page, 3039, "Brei&te (in %)", refWidthEdit_), r, 2);
    g->addWidget(refWidthEdit_, r, 3);
    g->addWidget(CurveDialogBuildStatic(this, page, 3040, "H&öhe (in %)", refLengthEdit_), r + 1, 2);
    g->addWidget(refLengthEdit_, r + 1, 3);
    r += 3;
    g->setRowStretch(r, 1);
    return page;
}

// Builds the lighting page as a small table: a heading row, then a row for each of three lamps
// with two angles and a colour.
QWidget* CurveDialog::BuildLightPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    shadingEdit_ = new S16Edit(page, kShading, &shading_, 0, 100);
    AddCtrl(shadingEdit_, kShading);
    QLabel* share = CurveDialogBuildStatic(this, page, 3041,
                           "Anteil der richtungsabhängigen Beleuchtung an der Gesamthelligkeit (in %)", shadingEdit_);
    // Without wrapping, this long text would set the page's width, and through the common page
    // size in Build that of the other pages too.
    share->setWordWrap(true);
    g->addWidget(share, r, 0, 1, 3);
    g->addWidget(shadingEdit_, r++, 3, Qt::AlignTop);
    // The headings begin in column 1, since column 0 holds the lamp captions.
    g->addWidget(CurveDialogBuildStatic(this, page, 3042, "X/Y-Ebene"), r, 1);
    g->addWidget(CurveDialogBuildStatic(this, page, 3043, "X/Z-Ebene"), r, 2);
    g->addWidget(CurveDialogBuildStatic(this, page, 3044, "Farbe"), r++, 3);
    const char* lamps[3] = {"&Lampe 1:", "La&mpe 2:", "Lamp&e 3:"};
    // Ids count up from a base: lamp i uses kAzimuth + i, kElevation + i, kLightColor + i and
    // caption 3045 + i, so lamp 3 has caption 3047. Each base needs three free ids in a row.
    for (int i = 0; i < 3; ++i) {
        // The limits are those of a signed 16-bit number, so angles beyond a full turn are
        // accepted as well.
        azimuthEdit_[i] = new S16Edit(page, kAzimuth + i, &azimuth_[i], -32768, 32767);
        elevationEdit_[i] = new S16Edit(page, kElevation + i, &elevation_[i], -32768, 32767);
        lightPick_[i] = Pick(this, page, kLightColor + i, &lightColor_[i]);
        AddCtrl(azimuthEdit_[i], kAzimuth + i);
        AddCtrl(elevationEdit_[i], kElevation + i);
        QLabel* lamp = CurveDialogBuildStatic(this, page, 3045 + i, lamps[i], azimuthEdit_[i]);
        // One caption serves the whole row. CurveDialogBuildStatic has linked it to the first
        // angle; the other two fields are linked here.
        LabelField(lamp, elevationEdit_[i]);
        LabelField(lamp, lightPick_[i]);
        g->addWidget(lamp, r, 0);
        g->addWidget(azimuthEdit_[i], r, 1);
        g->addWidget(elevationEdit_[i], r, 2);
        g->addWidget(lightPick_[i], r++, 3);
    }
    lightingCheck_ = new V16Check(page, kLighting, &lighting_);
    lightingCheck_->setText(ToQ("&Orientierung der Flächen ignorieren"));
    AddCtrl(lightingCheck_, kLighting);
    g->addWidget(lightingCheck_, r++, 0, 1, 4);
    g->setRowStretch(r, 1);
    return page;
}

// Builds the page for sections through 3D curves. There is one position field, placed beside
// button 0.
QWidget* CurveDialog::BuildSectionPage()
{
    auto* page = new QWidget(this);
    auto* g = new QGridLayout(page);
    int r = 0;
    sectionGroup_ = new RadioGroup(page, kSectionGroup, 4, true);
    sectionGroup_->setTitle(ToQ("Schnittposition"));
    SetTexts(sectionGroup_,
             {"a&bsolut, bei:", "&relativ, bei:", "bei Stützstellen&index:", "all&e Schnitte anzeigen"});
    AddCtrl(sectionGroup_, kSectionGroup);
    sectionEdit_ = new DblEdit(page, kSectionPos, &section_, -kLimitCurveDialogBuild, kLimitCurveDialogBuild);
    sectionEdit_->SetDigits(12);
    AddCtrl(sectionEdit_, kSectionPos);
    LabelField(sectionGroup_->Button(0), sectionEdit_);
    sectionGroup_->PlaceBeside(0, sectionEdit_);
    g->addWidget(sectionGroup_, r++, 0, 1, 2);
    g->addWidget(AddButton(kSectionButton, "2D-Kurven gleichmäßig verteilen"), r++, 0);
    // Note and hint are given no buddy, as they belong to no field. Wrapping keeps these long
    // sentences from widening the dialog.
    QLabel* note = CurveDialogBuildStatic(this, page, kSectionNote, "Schnitte können nur für 3D-Kurven in 2D-Diagrammen angezeigt werden.");
    QLabel* hint = CurveDialogBuildStatic(this, page, kSectionHint,
                          "Für Schnitte entlang der Y-Richtung X und Y vertauschen (für Achsen oder Kurvendaten).");
    note->setWordWrap(true);
    hint->setWordWrap(true);
    g->addWidget(note, r++, 0, 1, 2);
    g->addWidget(hint, r++, 0, 1, 2);
    g->setRowStretch(r, 1);
    return page;
}

// Assembles the whole dialog. It is meant to run once for each dialog, as Qt does not accept a
// second layout on the same widget.
void CurveDialog::Build()
{
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    list_ = new CrvXList(this, kList);
    AddCtrl(list_, kList);
    auto* keys = new QLabel(ToQ("&1 &2 &+"), this);
    // Plain text stops the label from guessing whether its text is rich text.
    keys->setTextFormat(Qt::PlainText);
    AddCtrl(keys, kKeyLegend);
    LabelField(keys, list_);
    left->addWidget(keys);
    left->addWidget(list_, 1);
    // The edit also supplies the palette button. That button is registered under its own id and
    // laid out beside the edit, but is not created here.
    colorEdit_ = new ColorEdit(this, kColor, &palette_, kHelpTopic);
    colorEdit_->SetVar(&color_);
    AddCtrl(colorEdit_, kColor);
    colorEdit_->ColorButton()->setText(ToQ("<< &Palette"));
    AddCtrl(colorEdit_->ColorButton(), kPalette);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(CurveDialogBuildStatic(this, this, 0, "&Farbe", colorEdit_));
    colorRow->addWidget(colorEdit_);
    colorRow->addWidget(colorEdit_->ColorButton());
    left->addLayout(colorRow);
    widthEdit_ = new S16Edit(this, kWidth, &width_, 1, 32767);
    AddCtrl(widthEdit_, kWidth);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(CurveDialogBuildStatic(this, this, 0, "&Linienbreite in %", widthEdit_));
    widthRow->addWidget(widthEdit_);
    left->addLayout(widthRow);
    top->addLayout(left);

    auto* right = new QVBoxLayout;
    tab_ = new HTabControl(this, kTab, kPagesCurveDialogBuild, PG_Count);
    AddCtrl(tab_, kTab);
    right->addWidget(tab_);
    // The pages are children of the dialog and not of the tab control. They are stacked below it
    // in one column, where Qt gives a hidden page no room.
    pages_[PG_Line] = BuildLinePage();
    pages_[PG_Symbol] = BuildSymbolPage();
    pages_[PG_Labels] = BuildLabelPage();
    pages_[PG_Colors] = BuildColorPage();
    pages_[PG_Lights] = BuildLightPage();
    pages_[PG_Sections] = BuildSectionPage();
    // Every page takes the room of the largest, so that the dialog keeps its
    // size while the user goes through the pages.
    QSize room;
    // Width and height are taken separately: hints of 400 x 300 and 350 x 380 give 400 x 380. The
    // sizes can be set only in a second loop, once every page has been measured.
    for (QWidget* p : pages_)
        room = room.expandedTo(p->sizeHint());
    for (QWidget* p : pages_) {
        p->setMinimumSize(room);
        right->addWidget(p);
    }
    right->addStretch(1);
    top->addLayout(right, 1);
    main->addLayout(top, 1);
    main->addLayout(AddButtonRow({{IDOK, "Ok"}, {IDCANCEL, "Abbrechen"}, {CM_APPLY, "&Übernehmen"},
                                  {CM_HELPBUTTON, "&Hilfe"}}));
    // A change of row is passed on as the list box notice LBN_SELCHANGE. Qt also sends this signal
    // when code changes the row, so the handler runs then too.
    QObject::connect(list_, &QListWidget::currentRowChanged, this,
                     [this](int) { HandleCommand(kList, LBN_SELCHANGE, list_); });
    SetSelectionList(list_, false);
}
