// The controls of the format and preview settings dialog and their layout:
// the left column (data format, Bayer pattern, raw reading, masters) and
// the right one (histogram, offsets, levels, gradation, filters, buttons).
#include "imagewin/HistoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "image/ImageViewParams.h"
#include "imagewin/HistoPane.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/BitCheck.h"
#include "ui/NumEdit.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/dHSlider.h"

namespace {

// The mask has seven bits set (0 to 4, 10 and 14), as many as there are boxes from 18503 to 18509.
// A box added to the row needs both a bit here and the next id.
constexpr uint32_t kDisplayRowMask = 0x441F;
// Ten bits (2 to 9, 11 and 12) for the ten boxes 18567 to 18576. The flat zero box is not among
// them; HistoDialog handles it by itself.
constexpr uint32_t kCorrectionRowMask = 0x1BFC;
constexpr uint16_t kEditFlags = NotifyOnStep | NotifyOnEdit | WriteThrough;

int16_t* AsShort(uint16_t& v)
{
    // Signed and unsigned forms of one type may alias, so the cast is allowed, and changes through
    // the pointer land directly in the parameter's flags.
    return reinterpret_cast<int16_t*>(&v);
}

} // namespace

// Builds the dialog's controls as its children, with their ids.
struct HistoDialogLayout {
    // The struct lives only while BuildControls runs and owns nothing; everything it creates gets
    // the dialog as its parent.
    HistoDialog& d;
    using Histo = HistoDialog;

    QWidget* box(int id, const char* text) { return d.AddCtrl(new QCheckBox(ToQ(text), &d), id); }
    QLabel* label(int id, const char* text)
    {
        auto* l = new QLabel(ToQ(text), &d);
        // Id 0 marks plain captions. Only labels whose text or visibility the dialog changes later
        // need an id to be found by.
        if (id)
            SetCtrlId(l, id);
        return l;
    }
    template <typename Bound>
    dHSlider* slider(int index, int id, Bound* bound, int scale, int offset, uint16_t flags)
    {
        // The slider works directly on the bound parameter, so that must live as long as the
        // dialog. SLF_EDIT is added for every slider because row() relies on the companion edit.
        auto* s = new dHSlider(&d, id, bound, scale, offset, static_cast<uint16_t>(flags | SLF_EDIT));
        s->setMinimumWidth(110);
        // The index is the contract with HistoDialog, which addresses sliders by number: 6 is the
        // dark weight, 7 and 8 the Bayer balance, 10 gamma. Renumbering here means changing the
        // handlers and SetSliderRanges too.
        d.sliders_[index] = s;
        return s;
    }
    static void row(QGridLayout* g, int r, QWidget* lead, dHSlider* s)
    {
        if (lead)
            g->addWidget(lead, r, 0);
        g->addWidget(s, r, 1);
        // The edit is either the double or the short companion; the one that is present goes into
        // the third column.
        QWidget* edit = s->DoubleCompanion() ? static_cast<QWidget*>(s->DoubleCompanion())
                                             : static_cast<QWidget*>(s->ShortCompanion());
        edit->setMaximumWidth(70);
        g->addWidget(edit, r, 2);
    }

    void Left(QVBoxLayout* left);
    void Right(QVBoxLayout* right);
};

void HistoDialogLayout::Left(QVBoxLayout* left)
{
    // Data format and Bayer pattern.
    d.dataFormat_ = new RadioGroup(&d, Histo::kDataFormat, 5, true);
    d.dataFormat_->setTitle(ToQ("Datenformat"));
    // The order is the index that DataFormatChosen receives and DataFormatIndex returns. The texts
    // of buttons 1 and 4 are only initial; UpdateFormatButtons replaces them.
    const char* formats[] = {"RGB, 8 Bit", "RGB, 16 Bit", "Graustufen, 8.8 Bit", "Bayer-Pattern, 8 Bit",
                             "Bayer-Pattern, 16 Bit"};
    for (int i = 0; i < 5; ++i)
        d.dataFormat_->Button(i)->setText(ToQ(formats[i]));
    d.dataFormat_->ArrangeInColumns(3);
    left->addWidget(d.dataFormat_);
    auto* bayer = new QHBoxLayout;
    d.bayerMatrix_ = new RadioGroup(&d, Histo::kBayerMatrix, 4, true);
    d.bayerMatrix_->setTitle(ToQ("Bayer-Matrix"));
    // The position of a pattern is the value exchanged with PatternDisplayIndex and
    // BayerMatrixChosen, so the order must not change on its own.
    const char* patterns[] = {"GB", "BG", "RG", "GR"};
    for (int i = 0; i < 4; ++i)
        d.bayerMatrix_->Button(i)->setText(ToQ(patterns[i]));
    d.bayerMatrix_->ArrangeInColumns(2);
    bayer->addWidget(d.bayerMatrix_);
    auto* debayer = new QVBoxLayout;
    debayer->addWidget(box(18570, "D&ebayer"));
    debayer->addWidget(box(18571, "Farbbalance für Debayer"));
    bayer->addLayout(debayer);
    left->addLayout(bayer);
    auto* balance = new QGridLayout;
    row(balance, 0, label(0, "R"), slider(7, Histo::kBalanceR, &d.params_.bayerBalanceR, kLevelSliderScale, 0, SLF_SQUARE));
    row(balance, 1, label(0, "G"), slider(8, Histo::kBalanceG, &d.params_.bayerBalanceG, kLevelSliderScale, 0, SLF_SQUARE));
    left->addLayout(balance);

    // Raw reading.
    d.blackLevel_ = new RadioGroup(&d, Histo::kBlackLevel, 3, true);
    d.blackLevel_->setTitle(ToQ("Schwarzpegel:"));
    // The order matches the two-bit value in rawFlags: 0 is the first text, 2 the last.
    const char* black[] = {"automatisch", "nie korrigieren", "immer anpassen"};
    for (int i = 0; i < 3; ++i)
        d.blackLevel_->Button(i)->setText(ToQ(black[i]));
    d.blackLevel_->ArrangeInColumns(3);
    left->addWidget(d.blackLevel_);
    auto* raw = new QGridLayout;
    auto* zero = new DblEdit(&d, Histo::kZero, &d.params_.blackOffset, -1e99, 1e99);
    // The lower bound of 1e-99 keeps the scale above zero, while the black offset may take either
    // sign.
    auto* gain = new DblEditPwr(&d, Histo::kGain, &d.params_.whiteScale, 1e-99, 1e99);
    // The element type is written out because the two pointers differ in type and the list could
    // not be deduced from them.
    for (DblEdit* e : std::initializer_list<DblEdit*>{zero, gain}) {
        e->SetDigits(13);
        e->SetEditFlags(kEditFlags);
    }
    raw->addWidget(label(0, "&Zero (16 Bit):"), 0, 0);
    raw->addWidget(zero, 0, 1);
    raw->addWidget(label(0, "&Gain:"), 1, 0);
    raw->addWidget(gain, 1, 1);
    raw->addWidget(box(Histo::kAutoSaturation, "Auto-&Sättigung"), 2, 0);
    raw->addWidget(box(Histo::kCameraWhite, "&Kamera- Weißabgleich"), 2, 1);
    raw->addWidget(box(Histo::kMono, "&Monochrom"), 3, 0);
    auto* decode = new QComboBox(&d);
    SetCtrlId(decode, Histo::kDecode);
    // activated() comes only from the user's choice, so refilling the list does not trigger the
    // command. The capture binds to the dialog itself and not to this struct, which is gone by the
    // time the signal arrives.
    QObject::connect(decode, QOverload<int>::of(&QComboBox::activated), &d,
            [&d = d] { d.HandleCommand(Histo::kDecode, CBN_SELENDOK, nullptr); });
    raw->addWidget(decode, 3, 1);
    left->addLayout(raw);

    // Masters.
    auto* masters = new QGridLayout;
    masters->addWidget(box(18572, "&Dunkelabzug"), 0, 0);
    // This text and those of the two weight labels below are replaced by UpdateHotPixelTexts
    // according to the correction flags.
    masters->addWidget(box(18573, "Nur &Hotpixel    Schwelle:"), 0, 1);
    masters->addWidget(box(Histo::kDarkRaw, "Dark ist RAW"), 1, 0);
    masters->addWidget(box(18575, "Negative Zwischensummen"), 1, 1);
    auto* weight = new QGridLayout;
    row(weight, 0, label(Histo::kWeightLabel, "Gewichtung:"),
        slider(6, Histo::kWeight, &d.params_.darkWeight, kWeightSliderScale, kWeightSliderOffset, SLF_SQUARE));
    weight->addWidget(label(Histo::kWeightNote, "(Hotpixel >= 192 unskaliert!)"), 1, 1, 1, 2);
    masters->addLayout(weight, 2, 0, 1, 2);
    masters->addWidget(box(18574, "&Flatfield-Korrektur"), 3, 0);
    masters->addWidget(box(Histo::kFlatZero, "RAW-Zero in Flat kompensieren"), 3, 1);
    // Both marks are display only: the dialog shows or hides them and never reads them.
    masters->addWidget(label(Histo::kBiasMark, "[x] +/- Bias"), 4, 0);
    masters->addWidget(label(Histo::kBadPixelMark, "[x] Badpixelinterpolation"), 4, 1);
    left->addLayout(masters);
    left->addStretch(1);
}

void HistoDialogLayout::Right(QVBoxLayout* right)
{
    // The histogram with its axes boxes.
    right->addWidget(d.pane_->Control(), 1);
    d.pane_->Control()->setMinimumSize(360, 220);
    auto* logs = new QHBoxLayout;
    logs->addWidget(box(18503, "&Log Y"));
    logs->addWidget(box(18509, "Log X"));
    logs->addStretch(1);
    // These three boxes and 18576 further down belong to the correction row, although its other
    // six are in the left column.
    logs->addWidget(box(18567, "&Rot:"));
    logs->addWidget(box(18568, "Gr&n:"));
    logs->addWidget(box(18569, "&Blau"));
    right->addLayout(logs);

    // Offsets, levels and gains.
    auto* grid = new QGridLayout;
    // The sliders tell the dialog itself of their moves: their rows stay
    // children of the dialog, under a heading instead of a group box.
    auto* og = new QGridLayout;
    og->addWidget(label(0, "&Untergrundkorrektur"), 0, 0, 1, 3);
    row(og, 1, label(0, "Alle:"), slider(0, Histo::kOffsetAll, &d.params_.offset, kOffsetSliderScale, 0, SLF_256));
    // Red and green have their own differences to the common offset; there is no slider for blue.
    // The factors beside them are laid out the same way.
    row(og, 2, label(0, "&Rot:"), slider(1, Histo::kOffsetR, &d.params_.offsetDeltaR, kOffsetSliderScale, 0, SLF_256));
    row(og, 3, label(0, "Gr&n:"), slider(2, Histo::kOffsetG, &d.params_.offsetDeltaG, kOffsetSliderScale, 0, SLF_256));
    grid->addLayout(og, 0, 0);
    auto* lg = new QGridLayout;
    lg->addWidget(label(0, "&Pegel"), 0, 0, 1, 3);
    // Without a lead the first column stays empty. The rows stand next to those of the offset
    // grid, whose captions name the channels for both.
    row(lg, 1, nullptr, slider(3, Histo::kLevel, &d.params_.gain, kLevelSliderScale, 0, SLF_SQUARE));
    row(lg, 2, nullptr, slider(4, Histo::kGainR, &d.params_.gainFactorR, kLevelSliderScale, 0, SLF_SQUARE));
    row(lg, 3, nullptr, slider(5, Histo::kGainG, &d.params_.gainFactorG, kLevelSliderScale, 0, SLF_SQUARE));
    grid->addLayout(lg, 0, 1);
    right->addLayout(grid);

    auto* apply = new QHBoxLayout;
    apply->addWidget(label(0, "Anwenden auf"));
    apply->addWidget(box(18505, "R"));
    apply->addWidget(box(18506, "G"));
    apply->addWidget(box(18507, "B"));
    apply->addWidget(box(18508, "gemeinsam"));
    apply->addWidget(box(18504, "Farb&ton erhalten"));
    apply->addStretch(1);
    right->addLayout(apply);

    auto* grad = new QGridLayout;
    auto* gradation = new QComboBox(&d);
    SetCtrlId(gradation, Histo::kGradation);
    // The rows must keep the order of kGradationTypes in HistoDialog.cpp, which turns row numbers
    // into types: row 1 is gamma, row 3 the free curve.
    for (const char* t : {"Linear", "Gamma", "asinh()", "frei definiert"})
        gradation->addItem(ToQ(t));
    QObject::connect(gradation, QOverload<int>::of(&QComboBox::activated), &d,
            [&d = d] { d.HandleCommand(Histo::kGradation, CBN_SELENDOK, nullptr); });
    grad->addWidget(label(0, "Gr&adierung:"), 0, 0);
    grad->addWidget(gradation, 0, 1);
    auto* gammaRow = new QGridLayout;
    row(gammaRow, 0, nullptr, slider(10, Histo::kGamma, &d.params_.gamma, kLevelSliderScale, 0, SLF_SQUARE));
    grad->addLayout(gammaRow, 0, 2);
    auto* edge = new U16Edit(&d, Histo::kEdge, &d.params_.edgeCompression, 1, 1000);
    grad->addWidget(label(0, "Randverdi&chtung"), 0, 3);
    grad->addWidget(edge, 0, 4);
    auto* sat = new QGridLayout;
    row(sat, 0, label(0, "Farbs&ättigung"), slider(9, Histo::kSaturation, &d.params_.saturation, 1, 0, 0));
    grad->addLayout(sat, 1, 0, 1, 3);
    grad->addWidget(box(18576, "nicht-linear"), 1, 3);
    right->addLayout(grad);

    auto* filters = new QHBoxLayout;
    // The value 0 is within the range and means that the intensity threshold has no effect.
    auto* fringe = new S16Edit(&d, Histo::kFringeWidth, &d.params_.starFringeWidth, 0, 20);
    auto* intensity = new DblEdit(&d, Histo::kIntensity, &d.params_.intensityThreshold, 0, 1);
    intensity->SetStep(0.1);
    auto* noise = new U16Edit(&d, Histo::kNoise, &d.params_.noiseThreshold, 0, 255);
    filters->addWidget(label(0, "Sternsaumbreite"));
    filters->addWidget(fringe);
    filters->addWidget(label(0, "Intensitätsschwelle"));
    filters->addWidget(intensity);
    filters->addWidget(label(0, "Rauschfilterschwelle"));
    filters->addWidget(noise);
    // The base class list takes the four edits of three different types. All need the same flags,
    // since the dialog expects each to report its change after the parameter has been written.
    for (NumEditBase* e : std::initializer_list<NumEditBase*>{edge, fringe, intensity, noise}) {
        e->setMaximumWidth(70);
        e->SetEditFlags(kEditFlags);
    }
    right->addLayout(filters);
    right->addWidget(box(Histo::kContinuous, "&Vorschau laufend aktualisieren"));
    d.setMinimumWidth(1040);
    // The ids are the commands that HandleCommand receives. CM_HELPBUTTON has no case there and
    // goes through to HDialog.
    right->addLayout(d.AddButtonRow({{IDOK, "&Ok"},
                                   {CM_APPLY, "&Übernehmen"},
                                   {IDCANCEL, "Abbrechen"},
                                   {Histo::kNeutral, "Neutral"},
                                   {CM_RESTORE, "&Wiederherst."},
                                   {CM_HELPBUTTON, "Hilfe"}}));
}

void HistoDialog::BuildControls()
{
    // Given the dialog as parent, this becomes its layout, and the nested ones pass into its
    // ownership. Extra width goes to the right column, where the histogram is.
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    main->addLayout(left);
    main->addLayout(right, 1);
    HistoDialogLayout layout{*this};
    layout.Left(left);
    layout.Right(right);

    // Made only after both columns, because the correction row's boxes are spread over the two and
    // must all exist with their ids by then.
    displayRow_ = new BitCheck(this, kDisplayRow, kDisplayRowMask, AsShort(params_.displayFlags));
    correctionRow_ = new BitCheck(this, kCorrectionRow, kCorrectionRowMask, AsShort(params_.correctionFlags));
}

void HistoDialog::SetSliderRanges()
{
    // Both ends are multiples of 256: -128 * 256 and 127 * 256.
    for (int i = 0; i < 3; ++i)
        sliders_[i]->SetRange(-32768, 32512, 20);
    for (int i = 3; i < 6; ++i) {
        sliders_[i]->SetRange(0.01, 10.01, 20);
        // The edit accepts more than the slider can show: a gain of 200 can be typed although the
        // slider ends at 10.01.
        sliders_[i]->SetEditRange(0, 65535);
    }
    sliders_[6]->SetRange(0.101, 3.01, 20);
    sliders_[7]->SetRange(0.101, 3.01, 10);
    sliders_[8]->SetRange(0.101, 3.01, 10);
    sliders_[9]->SetRange(-99, 99, 15);
    sliders_[10]->SetRange(0.1, 10, 30);
    // Here too the edit reaches further than the slider, on both sides: down to 0.01 and up to
    // 5000.
    sliders_[10]->SetEditRange(0.01, 5000);
}

