// The format and preview settings dialog (see HistoDialog.h).
#include "imagewin/HistoDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/BayerPatterns.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/GradationClipboard.h"
#include "imagewin/HistoMessages.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "ui/BitCheck.h"
#include "ui/HEdit.h"
#include "ui/NumEdit.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"
#include "ui/dHSlider.h"

namespace {

using Histo = HistoDialog;

// The edits that take Enter as their own commit.
constexpr uint16_t kEnterEdits[] = {Histo::kZero, Histo::kGain, Histo::kEdge, Histo::kFringeWidth, Histo::kIntensity, Histo::kNoise};
// Gradation combo rows and their types.
constexpr uint16_t kGradationTypes[] = {kGradationOff, kGradationGamma, kGradationAsinh, kGradationCurve};

// Ctrl+F1 topics by control, ranges written out.
std::vector<HelpMap> BuildHelpMap()
{
    // Both ends of a range count: {18545, 18550, 6501} becomes six entries, 18545 to 18550, all
    // leading to topic 6501. A control added to the dialog has to fall into one of these ranges,
    // or it has no topic in this map.
    const struct {
        int first, last, topic;
    } ranges[] = {
        {18545, 18550, 6501}, {18536, 18540, 6502}, {18570, 18570, 6502}, {18571, 18571, 6503},
        {18523, 18526, 6503}, {18572, 18573, 6504}, {18575, 18575, 6504}, {18593, 18593, 6504},
        {18521, 18522, 6504}, {18574, 18574, 6505}, {18600, 18600, 6505}, {18567, 18569, 6506},
        {18528, 18533, 6507}, {18543, 18544, 6508}, {18563, 18564, 6509}, {18576, 18576, 6509},
        {18557, 18557, 6510}, {18556, 18556, 6510}, {18503, 18503, 6510}, {18509, 18509, 6510},
        {18504, 18508, 6511}, {18559, 18559, 6512}, {18555, 18555, 6512}, {18515, 18520, 6513},
        {18558, 18558, 6514}, {18588, 18589, 6515}, {18592, 18592, 6516}, {18591, 18591, 6517},
        {18587, 18587, 6517}, {18542, 18542, 6518}, {18502, 18502, 6519}, {18594, 18597, 6520},
        {18590, 18590, 6521}, {18599, 18599, 6521}, {18598, 18598, 6522},
    };
    std::vector<HelpMap> map;
    for (const auto& r : ranges)
        for (int id = r.first; id <= r.last; ++id)
            map.push_back({id, r.topic});
    // Only the bare pointer from data() goes into DialogDescr, without a length, so the zero pair
    // has to stay the last entry to mark the end of the list.
    map.push_back({0, 0});
    return map;
}

const std::vector<HelpMap>& HelpMapOf()
{
    // The static keeps the vector alive and unmoved for the rest of the program, so the raw
    // pointer put into each dialog's description stays valid. It is built once, on the first call.
    static const std::vector<HelpMap> map = BuildHelpMap();
    return map;
}

// Gives the HDialog base its description. It is a free function because it runs in the initializer
// list, before any member of the dialog exists.
DialogDescr HistoDescr()
{
    DialogDescr d;
    d.helpTopic = Histo::kHelpTopic;
    d.resourceId = Histo::kResource;
    d.helpMap = HelpMapOf().data();
    return d;
}

} // namespace

// Both references are kept, so view and params must outlive the dialog; the destructor still sends
// a message to the view. The pane has to exist before BuildControls, which places the pane's
// control in the right column.
HistoDialog::HistoDialog(BitmapView& view, ImageViewParams& params)
    : HDialog(&view, HistoDescr()), view_(view), params_(params),
      model_(view.Document(), params, view.Document().Questions())
{
    setWindowTitle(ToQ("Einstellungen für Dateiformat und Vorschau"));
    pane_ = std::make_unique<HistoPane>(this, params_, *this);
    BuildControls();
}

HistoDialog::~HistoDialog()
{
    // The window must not tell a dialog that is gone.
    SendMessageTo(&view_, UM_HISTOREGISTER, 0, 0);
}

void HistoDialog::SetupWindow()
{
    HDialog::SetupWindow();
    // The title set in the constructor holds only until here; then the dialog takes that of the
    // view's frame or, without a frame, of the view itself.
    const QWidget* titled = view_.Frame() ? static_cast<const QWidget*>(view_.Frame()) : &view_;
    setWindowTitle(titled->windowTitle());
    // The model and the check box must start in agreement: nothing is pending and the preview runs
    // continuously.
    model_.pending = 0;
    model_.continuous = true;
    Check(kContinuous, true);
    // The ranges come before Refresh, which has the sliders show their parameters.
    SetSliderRanges();
    Refresh();
    UpdateHistogram();
    ShowCtrl(kBadPixelMark, model_.Facts().badPixelMap);
}

bool HistoDialog::Checked(int id) const
{
    // An id without a control, or with one that is no button, counts as unchecked.
    auto* b = qobject_cast<QAbstractButton*>(Item(id));
    return b && b->isChecked();
}

void HistoDialog::Check(int id, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Item(id)))
        b->setChecked(on);
}

// --- Writing the controls. ---

void HistoDialog::Refresh()
{
    displayRow_->Refresh();
    EnableTogether();
    UpdateGradationControls();
    if (auto* e = dynamic_cast<S16Edit*>(Item(kFringeWidth)))
        e->Refresh();
    if (auto* e = dynamic_cast<DblEdit*>(Item(kIntensity)))
        e->Refresh();
    if (auto* e = dynamic_cast<DblEdit*>(Item(kZero)))
        e->Refresh();
    if (auto* e = dynamic_cast<DblEdit*>(Item(kGain)))
        e->Refresh();
    for (int id : {kEdge, kNoise})
        if (auto* e = dynamic_cast<U16Edit*>(Item(id)))
            e->Refresh();
    const uint16_t raw = params_.rawFlags;
    // Bits 0x04, 0x10 and 0x100 switch something off, so their boxes show the inverse; 0x80 and
    // 0x08 are shown directly. With raw = 0x84 the camera white and dark RAW boxes are clear,
    // while auto saturation, mono and flat zero are checked.
    Check(kCameraWhite, !(raw & 0x04));
    Check(kAutoSaturation, !(raw & 0x10));
    Check(kMono, raw & 0x80);
    Check(kDarkRaw, raw & 0x08);
    Check(kFlatZero, !(raw & 0x100));
    // Bits 5 and 6 hold the button index: raw = 0x40 gives (0x40 >> 5) & 3 = 2, the third button.
    blackLevel_->SetValue((raw >> 5) & 3, false);
    FillDecodeCombo(1);
    correctionRow_->Refresh();
    EnableCtrl(18570, params_.format & kFormatBayer);
    UpdateMasterControls();
    // While this is set, SliderMoved ignores every slider, so writing the controls cannot start a
    // preview. The flag is already true at construction, which covers the time up to the end of
    // the first Refresh. The null test is needed because the array has twelve places and the
    // layout fills only 0 to 10.
    refreshing_ = true;
    for (dHSlider* s : sliders_)
        if (s)
            s->Refresh();
    bayerMatrix_->SetValue(PatternDisplayIndex(view_.Document(), params_.format), false);
    UpdateFormatButtons(0);
    refreshing_ = false;
    // -1 equals neither state, so the next call writes the enabling even if it has not changed
    // since the last one.
    fringeEnabled_ = -1;
    UpdateFringeEnable();
    UpdateHotPixelTexts();
}

void HistoDialog::EnableTogether()
{
    const FormatEnables e = model_.Enables();
    EnableCtrl(18508, e.together);
    EnableCtrl(18504, e.keepHue);
}

void HistoDialog::UpdateFringeEnable()
{
    // Runs after most previews, so the last state is remembered and the two edits are touched only
    // when it changes.
    const int on = model_.Enables().fringe ? 1 : 0;
    if (on == fringeEnabled_)
        return;
    fringeEnabled_ = on;
    EnableCtrl(kFringeWidth, on);
    EnableCtrl(kIntensity, on);
}

void HistoDialog::UpdateBayerControls()
{
    const FormatEnables e = model_.Enables();
    EnableCtrl(18570, e.debayer);
    bayerMatrix_->SetGroupEnabled(e.debayer);
    // The box and its two sliders follow separate rules of the model: the box can be enabled while
    // the sliders are not.
    EnableCtrl(18571, e.bayerBalanceBox);
    sliders_[7]->Enable(e.bayerBalance);
    sliders_[8]->Enable(e.bayerBalance);
}

void HistoDialog::UpdateMasterControls()
{
    const FormatEnables e = model_.Enables();
    EnableCtrl(18572, e.darkControls);
    EnableCtrl(18573, e.darkControls);
    sliders_[6]->Enable(e.darkControls);
    EnableCtrl(18575, e.negativeSums);
    EnableCtrl(18574, e.flatBox);
}

void HistoDialog::UpdateGradationControls()
{
    auto* combo = qobject_cast<QComboBox*>(Item(kGradation));
    // A type outside the table leaves the combo's row as it was. Setting the row from code does
    // not raise activated(), the only signal connected here, so this does not lead back into
    // GradationChanged.
    for (int i = 0; i < 4; ++i)
        if (kGradationTypes[i] == params_.gradationType)
            combo->setCurrentIndex(i);
    const FormatEnables e = model_.Enables();
    sliders_[10]->Enable(e.gamma);
    EnableCtrl(kEdge, e.edgeCompression);
}

void HistoDialog::UpdateHotPixelTexts()
{
    const HotPixelTexts t = HotPixelTextsOf(params_.correctionFlags);
    SetCtrlText(Item(18573), t.box);
    SetCtrlText(Item(kWeightLabel), t.weightLabel);
    SetCtrlText(Item(kWeightNote), t.noteLabel);
    UpdateBiasMark();
}

void HistoDialog::UpdateBiasMark()
{
    // The remembered state starts at 1 because the label is created visible; the first call
    // therefore acts only if the mark has to be hidden.
    const int shown = BiasMarkShown(params_, model_.Facts()) ? 1 : 0;
    if (shown == biasMarkShown_)
        return;
    biasMarkShown_ = shown;
    ShowCtrl(kBiasMark, shown);
}

void HistoDialog::UpdateFileControls()
{
    const FormatEnables e = model_.Enables();
    EnableCtrl(kZero, e.zeroGain);
    EnableCtrl(kGain, e.zeroGain);
    EnableCtrl(kMono, e.zeroGain);
    EnableCtrl(kDarkRaw, e.rawDarkBox);
    EnableCtrl(kFlatZero, e.flatZeroBox);
    EnableCtrl(kDecode, e.decodeCombo);
    dataFormat_->EnableButtons(1, e.formatButtons);
    EnableCtrl(kAutoSaturation, e.autoSaturation);
    blackLevel_->SetGroupEnabled(e.autoSaturation);
    EnableCtrl(kCameraWhite, e.cameraWhiteBalance);
    // Box 18575 is also set by UpdateMasterControls and DarkRawChanged, all from the same
    // negativeSums answer. A change to the rule belongs in the model, or the three would disagree.
    EnableCtrl(18575, e.negativeSums);
}

void HistoDialog::UpdateFormatButtons(int mode)
{
    const FormatButtons b = model_.UpdateFormatButtons(mode);
    dataFormat_->Button(1)->setText(ToQ(b.rgbText));
    dataFormat_->Button(4)->setText(ToQ(b.bayerText));
    // The selection is written only where it differs from the model's answer. The two calls below
    // then fetch fresh enables, so they have to follow the model's update.
    if (dataFormat_->GetValue() != b.check)
        dataFormat_->SetValue(b.check, mode != 0);
    UpdateFileControls();
    UpdateBayerControls();
}

void HistoDialog::ShowDecodeCombo(const DecodeCombo& combo)
{
    auto* box = qobject_cast<QComboBox*>(Item(kDecode));
    // Clearing and filling would emit index changes for rows that are only passing states. The
    // earlier blocking state is put back instead of a plain false, so a caller that had already
    // blocked the box keeps its block.
    const bool blocked = box->blockSignals(true);
    box->clear();
    for (const std::string& e : combo.entries)
        box->addItem(ToQ(e));
    box->setCurrentIndex(combo.selection);
    box->blockSignals(blocked);
}

void HistoDialog::FillDecodeCombo(int mode)
{
    ShowDecodeCombo(model_.FillDecodeCombo(mode));
    // Mode 0 only rewrites the list; any other mode is handed on to the format buttons, which in
    // turn update the file and Bayer controls.
    if (mode != 0)
        UpdateFormatButtons(mode);
}

// --- Preview. ---

void HistoDialog::PreviewChanged(int level, bool withParams)
{
    const FormatSettingsModel::PreviewResult r = model_.PreviewChanged(level, withParams);
    if (r == FormatSettingsModel::PreviewNone)
        return;
    // After a failed read the dialog comes to the front with the focus on the gain edit, and the
    // histogram keeps its last state.
    if (r == FormatSettingsModel::PreviewReadFailed) {
        activateWindow();
        if (QWidget* gain = Item(kGain))
            gain->setFocus();
        return;
    }
    // After a new read the zero edit is shown afresh from its parameter and the file controls are
    // enabled anew; this case then goes on to the histogram like an ordinary preview.
    if (r == FormatSettingsModel::PreviewReread) {
        if (auto* zero = dynamic_cast<DblEdit*>(Item(kZero)))
            zero->Refresh();
        UpdateFileControls();
    }
    UpdateHistogram();
}

void HistoDialog::PreviewChanged()
{
    PreviewChanged(1, true);
    UpdateFringeEnable();
}

void HistoDialog::SchedulePreview(int level)
{
    const bool queued = scheduledLevel_ != 0;
    // Levels gather as bits: a move with level 1 and then one with level 2 leave 3, and the single
    // timer already queued passes that on. A level of 0 alone queues a timer that finds nothing to
    // do.
    scheduledLevel_ |= level;
    if (queued)
        return;
    QPointer<HistoDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->scheduledLevel_)
            return;
        const int l = self->scheduledLevel_;
        // Cleared before the preview, so that a move arriving while it runs queues a turn of its
        // own instead of being lost.
        self->scheduledLevel_ = 0;
        self->PreviewChanged(l, true);
        self->UpdateFringeEnable();
    });
}

void HistoDialog::UpdateHistogram()
{
    // When WaitForPicture returns true the pane is left untouched; UM_HISTOREFRESH runs this
    // method again.
    if (!pane_ || WaitForPicture(view_, this))
        return;
    pane_->Update(HistogramSourceOf(view_, params_, model_.pending != 0));
}

// --- Buttons. ---

void HistoDialog::Apply()
{
    // Moving the focus first takes it away from an edit, so anything the edit commits on losing it
    // is in params_ before the copy below.
    if (QWidget* b = Item(CM_APPLY))
        b->setFocus();
    ImageDocument& doc = view_.Document();
    // From here on the document's own parameters equal the working copy, and this is also the
    // state a later Restore goes back to. Level -1 then asks for no new change, only for what is
    // still pending.
    doc.View().ownParams.Assign(params_);
    doc.View().previewState = 0;
    view_.MarkFrameModified();
    PreviewChanged(-1, true);
}

void HistoDialog::Restore()
{
    // The reverse of Apply: it returns to the last applied state, not to the one at opening. The
    // controls are rewritten before the window is told to use its own parameters again.
    params_.Assign(view_.Document().View().ownParams);
    Refresh();
    PreviewChanged(1, false);
    UpdateFringeEnable();
}

// --- Handlers. ---

QWidget* HistoDialog::FocusedEdit() const
{
    QWidget* f = focusWidget();
    // Id 0 stands for no focus or a control without an id and never matches.
    const int id = f ? CtrlId(f) : 0;
    for (uint16_t e : kEnterEdits)
        if (id && e == id)
            return f;
    return nullptr;
}

void HistoDialog::SliderMoved(dHSlider* slider)
{
    if (refreshing_ || !slider || !slider->UpdateValue())
        return;
    // Slider 6 is the dark weight. It affects the picture only while dark subtraction is on and a
    // dark exists; otherwise no preview is scheduled. The model decides the level, since this
    // change concerns the dark and not just the display.
    if (slider == sliders_[6]) {
        const FormatFacts f = model_.Facts();
        if ((params_.correctionFlags & kCorrDark) && f.darkExists) {
            SchedulePreview(model_.DarkChanged());
            UpdateBiasMark();
        }
        return;
    }
    SchedulePreview(1);
}

void HistoDialog::DataFormatChanged()
{
    const int index = dataFormat_->GetValue();
    // A negative index means that no button of the group is selected.
    if (index < 0)
        return;
    model_.DataFormatChosen(index);
    UpdateBayerControls();
    PreviewChanged();
}

void HistoDialog::CorrectionBoxChanged()
{
    bool darkChanged = false;
    // Saved before the model call, which changes the flags. The XOR further down then shows
    // whether the hot pixel bit flipped in either direction, and only then are the texts
    // rewritten. The flat zero box is passed separately because its bit lies in rawFlags, not in
    // the correction flags.
    const uint16_t old = params_.correctionFlags;
    const int level = model_.CorrectionBoxChanged(static_cast<uint16_t>(correctionRow_->GetBits()),
                                                  Checked(kFlatZero), &darkChanged);
    if (level > 0) {
        PreviewChanged(level, true);
        UpdateFringeEnable();
    }
    if (darkChanged)
        UpdateBiasMark();
    UpdateBayerControls();
    if ((old ^ params_.correctionFlags) & kCorrHotPixelsOnly)
        UpdateHotPixelTexts();
    // The boxes are written back from the flags, so they show what the model made of the click.
    correctionRow_->Refresh();
    UpdateMasterControls();
}

void HistoDialog::RawFlagsChanged()
{
    // True means that the decode list no longer fits. The preview uses level 2 in either case, as
    // these flags act while the image is read.
    if (model_.RawFlagsChanged(Checked(kMono), Checked(kCameraWhite), Checked(kAutoSaturation), Checked(kDarkRaw)))
        FillDecodeCombo(2);
    PreviewChanged(2, true);
    UpdateFringeEnable();
}

void HistoDialog::DarkRawChanged()
{
    // With a dark in use its reading changes, so the full path with a new read is taken. Without
    // one only bit 0x08 is switched, for example 0x84 to 0x8C and back, and no image is read
    // again.
    if ((params_.correctionFlags & kCorrDark) && model_.Facts().darkExists) {
        RawFlagsChanged();
        return;
    }
    params_.rawFlags = static_cast<uint16_t>(Checked(kDarkRaw) ? params_.rawFlags | 0x08 : params_.rawFlags & ~0x08);
    EnableCtrl(18575, model_.Enables().negativeSums);
}

void HistoDialog::DecodeChoiceChanged()
{
    // The writes below can raise commands of their own; the flag keeps them from starting a second
    // pass inside the first.
    if (inDecode_)
        return;
    inDecode_ = true;
    auto* box = qobject_cast<QComboBox*>(Item(kDecode));
    bool formatChanged = false;
    if (model_.DecodeChoiceChanged(box->currentIndex(), &formatChanged)) {
        FillDecodeCombo(0);
        RawFlagsChanged();
        if (formatChanged) {
            bayerMatrix_->SetValue(PatternDisplayIndex(view_.Document(), params_.format), false);
            // Needed here because the list was refilled with mode 0, which leaves the format
            // buttons alone.
            dataFormat_->SetValue(DataFormatIndex(params_.format), true);
        }
        correctionRow_->Refresh();
        UpdateMasterControls();
        UpdateFileControls();
    } else {
        // The choice had no effect, so refilling puts the combo back on the model's selection.
        FillDecodeCombo(0);
    }
    inDecode_ = false;
}

void HistoDialog::GradationChanged()
{
    if (inGradation_)
        return;
    inGradation_ = true;
    auto* combo = qobject_cast<QComboBox*>(Item(kGradation));
    const int row = combo->currentIndex();
    // A row outside the table falls back to the current type, which makes the whole step a no-op.
    const uint16_t t = row >= 0 && row < 4 ? kGradationTypes[row] : params_.gradationType;
    if (t != params_.gradationType) {
        bool accepted = true;
        // The free type needs a curve, so a missing one is created first. If the pane answers 0 or
        // less, the type stays and the combo goes back: from Gamma, choosing row 3 without getting
        // a curve returns it to row 1.
        if (t == kGradationCurve && !params_.HasCurve())
            accepted = pane_->NewGradationCurve(true) > 0;
        if (accepted) {
            params_.gradationType = t;
            UpdateGradationControls();
            PreviewChanged();
        } else {
            UpdateGradationControls();
        }
    }
    inGradation_ = false;
}

void HistoDialog::DisplayBoxChanged(int id)
{
    // The boxes go into the flags first, because everything below reads params_. The two log boxes
    // concern only the pane's axes and need no preview.
    displayRow_->TransferOut();
    if (id == 18503 || id == 18509) {
        pane_->ApplyLogAxes();
        return;
    }
    EnableTogether();
    // With linear parameters these boxes do not change the picture, so redrawing the histogram is
    // enough.
    if (params_.IsLinear())
        UpdateHistogram();
    else
        PreviewChanged();
}

void HistoDialog::EditChanged(int id)
{
    // No edit is read here: the handlers count on the new value being in params_ already. Zero and
    // gain act on reading and take the level 2 path; the others preview only if the value has an
    // effect now. The intensity threshold, for example, does nothing while the fringe width is 0.
    switch (id) {
    case kZero:
    case kGain:
        RawFlagsChanged();
        break;
    case kFringeWidth:
        if (!params_.IsLinear())
            PreviewChanged();
        break;
    case kIntensity:
        if (!params_.IsLinear() && params_.starFringeWidth > 0)
            PreviewChanged();
        break;
    case kNoise:
        PreviewChanged();
        break;
    case kEdge:
        if (params_.NeedsLevelStretch())
            PreviewChanged();
        break;
    default:
        break;
    }
}

void HistoDialog::HandleCommand(int id, int code, QObject* sender)
{
    // Tested before the ids, so that value changes of the edits do not get mixed up with button
    // commands.
    if (code == EN_VALUECHANGED) {
        EditChanged(id);
        return;
    }
    if (id >= 18503 && id <= 18509) {
        DisplayBoxChanged(id);
        return;
    }
    // The flat zero box, 18600, lies outside the run of correction ids but is evaluated together
    // with them.
    if ((id >= 18567 && id <= 18576) || id == kFlatZero) {
        CorrectionBoxChanged();
        return;
    }
    switch (id) {
    case kDataFormat:
        DataFormatChanged();
        return;
    case kBayerMatrix:
        if (bayerMatrix_->GetValue() >= 0) {
            model_.BayerMatrixChosen(bayerMatrix_->GetValue());
            PreviewChanged();
        }
        return;
    case kBlackLevel:
        if (blackLevel_->GetValue() >= 0) {
            if (const int level = model_.BlackLevelChosen(blackLevel_->GetValue()))
                PreviewChanged(level, true);
        }
        return;
    case kMono:
    case kCameraWhite:
    case kAutoSaturation:
        RawFlagsChanged();
        return;
    case kDarkRaw:
        DarkRawChanged();
        return;
    case kDecode:
        DecodeChoiceChanged();
        return;
    case kGradation:
        GradationChanged();
        return;
    case kContinuous:
        model_.continuous = Checked(kContinuous);
        PreviewChanged(0, true);
        return;
    case kNeutral:
        params_.ResetDisplay();
        Refresh();
        PreviewChanged();
        return;
    case CM_RESTORE:
        Restore();
        return;
    case CM_APPLY:
        Apply();
        return;
    case IDOK:
        // Enter in one of the six edits commits that edit and leaves the dialog open. Alt+O enters
        // at kAltOk below and so skips this test: it applies and closes even from within an edit.
        if (QWidget* edit = FocusedEdit()) {
            SendMessageTo(edit, UM_EDITKEY, VK_RETURN, 0);
            return;
        }
        if (QWidget* ok = Item(IDOK))
            ok->setFocus();
        [[fallthrough]];
    case kAltOk:
        Apply();
        // Apply has just brought the window up to date. With the level at 0 a timer still queued
        // does nothing, so no preview follows the close.
        scheduledLevel_ = 0;
        CloseWindow(IDOK);
        return;
    case kEscape:
        // The pane gets Esc first; only if it has no use for it is the dialog cancelled.
        if (!pane_->Escape()) {
            scheduledLevel_ = 0;
            CloseWindow(IDCANCEL);
        }
        return;
    case IDCANCEL:
        scheduledLevel_ = 0;
        break;
    default:
        break;
    }
    HDialog::HandleCommand(id, code, sender);
}

intptr_t HistoDialog::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_HSCROLL) {
        // A sender that is no slider becomes null in the cast, and SliderMoved returns on null.
        SliderMoved(dynamic_cast<dHSlider*>(MessagePayload<QObject>(lParam)));
        return 1000;
    }
    if (msg == UM_HISTOREFRESH) {
        UpdateHistogram();
        return 1000;
    }
    return HDialog::HandleMessage(msg, wParam, lParam);
}

bool HistoDialog::PreProcessKey(QKeyEvent& event)
{
    // The accelerators: Esc is command 18561, Alt+O command 18501.
    if (event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        // The keys take the same way as the buttons' commands, and true ends their handling.
        // Modifiers are compared exactly, so Shift+Esc goes on to the base class.
        HandleCommand(kEscape, 0, nullptr);
        return true;
    }
    if (event.key() == Qt::Key_O && event.modifiers() == Qt::AltModifier) {
        HandleCommand(kAltOk, 0, nullptr);
        return true;
    }
    return HDialog::PreProcessKey(event);
}

void HistoDialog::CopyGradationCurve()
{
    CopyViewGradationCurve(view_, params_);
}

bool HistoDialog::PasteGradationCurve()
{
    return PasteViewGradationCurve(view_, params_);
}
