// The free-texts dialog of a diagram's curves.
#include "plotwin/TexteDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QListWidget>
#include <cstdio>

#include "base/TextEncoding.h"
#include "diagram/Curve.h"
#include "diagram/DiagChange.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagNotices.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/DialogMessages.h"
#include "ui/NumEditClasses.h"
#include "ui/TxtEdit.h"

namespace {

// Edits the three free texts of a diagram's curves with their positions and flags, and the text
// colour settings that all curves share. LoadControls takes the shared values and fills the
// chooser; LoadCurve shows one curve and notes it in shown_. StoreCurve writes back to that noted
// curve, not to whatever the chooser shows by then. StoreControls stores the curve first and goes
// on to the shared settings only if that succeeded.
DialogDescr TexteDescr()
{
    DialogDescr d;
    d.resourceId = TexteDialog::kResource;
    d.helpTopic = TexteDialog::kHelpTopic;
    return d;
}

constexpr double kPositionLimit = 10000;
// Shifted left by the text index: 1, 2 and 4 mark texts 0, 1 and 2 as absolute. The check box
// shows the opposite sense, so a clear bit is a checked "relativ zur Kurve".
constexpr uint16_t kAbsoluteBit = 1;
// Shifted by the text index as well: 0x200 and 0x400 stand for texts 1 and 2. Text 0 has no text
// before it, hence no box, and this dialog leaves 0x100 as it finds it.
constexpr uint16_t kChainedBit = 0x100;
constexpr int kPositionWidth = 90;
constexpr int kTextWidth = 360;

}  // namespace

TexteDialog::TexteDialog(QWidget* parent, Diagram* d, int curve, int focusText, const std::string& caption)
    : DiagCurveDialog(parent, TexteDescr(), d, DC_CurveTexts, kCurves), startCurve_(curve), focus_(focusText)
{
    setWindowTitle(ToQ(caption));
    const char* textLabels[3] = {"&Text 1:", "Text 2:", "Text 3:"};
    std::vector<FormRow> rows;
    for (int n = 0; n < 3; ++n) {
        xEdit_[n] = new DblEdit(this, kX + n, &x_[n], -kPositionLimit, kPositionLimit);
        yEdit_[n] = new DblEdit(this, kY + n, &y_[n], -kPositionLimit, kPositionLimit);
        AddCtrl(xEdit_[n], kX + n);
        AddCtrl(yEdit_[n], kY + n);
        xEdit_[n]->setMinimumWidth(kPositionWidth);
        yEdit_[n]->setMinimumWidth(kPositionWidth);
        auto* relative = new QCheckBox(ToQ("relativ zur Kurve"), this);
        AddCtrl(relative, kRelative + n);
        std::vector<int> fields = {kX + n, kY + n, kRelative + n};
        if (n > 0) {
            auto* chained = new QCheckBox(ToQ("verkettet"), this);
            // The ids start at n = 1, so texts 1 and 2 get 2459 and 2460; loading and storing must
            // use the same n - 1.
            AddCtrl(chained, kChained + n - 1);
            fields.push_back(kChained + n - 1);
        }
        textEdit_[n] = new TxtEdit(this, kText + n, static_cast<int>(CurveText::kTextSize));
        AddCtrl(textEdit_[n], kText + n);
        textEdit_[n]->setMinimumWidth(kTextWidth);
        rows.push_back(FormRow{0, {kText + n}, textLabels[n]});
        rows.push_back(FormRow{0, fields, n == 0 ? "Position (X, Y):" : "Position:"});
    }
    colorPick_ = new ColorPickControl(this, kTextColor, 0, 0, &textColor_);
    colorPick_->setText(ToQ("Textfarbe"));
    AddCtrl(colorPick_, kTextColor);
    inCurveCheck_ = new V16Check(this, kInCurveColor, &inCurveColor_);
    inCurveCheck_->setText(ToQ("Texte in &Kurvenfarbe"));
    AddCtrl(inCurveCheck_, kInCurveColor);
    AddStandardButtons();

    DialogForm form = StartForm();
    form.groups.push_back({nullptr, {FormRow{0, {kCurves}, "Kurven:"}}});
    form.groups.push_back({"Texte", rows});
    form.groups.push_back({"Für alle Kurven", {FormRow{kTextColor, {}}, FormRow{kInCurveColor, {}}}});
    ArrangeForm(this, form);
}

void TexteDialog::LoadControls()
{
    if (!d_)
        return;
    // The controls work on copies in the dialog's members; the diagram's own settings change only
    // in StoreControls.
    textColor_ = d_->s.textColor;
    colorPick_->Bind(&textColor_);
    inCurveColor_ = d_->s.textsInCurveColor;
    inCurveCheck_->Bind(&inCurveColor_);
    FillChooser(startCurve_);
}

void TexteDialog::LoadCurve()
{
    Curve* c = ChosenCurve();
    // Set before the null test, so that with no curve chosen StoreCurve finds nothing to write and
    // reports success instead of writing to the curve shown earlier.
    shown_ = c;
    if (!c)
        return;
    for (int n = 0; n < 3; ++n) {
        xEdit_[n]->SetVarValue(c->textPlace.texts[n].x);
        yEdit_[n]->SetVarValue(c->textPlace.texts[n].y);
        FindCtrlAs<QAbstractButton>(this, kRelative + n)->setChecked(!(c->textPlace.flags & (kAbsoluteBit << n)));
        if (n > 0)
            FindCtrlAs<QAbstractButton>(this, kChained + n - 1)->setChecked(c->TextContinues(n));
        textEdit_[n]->SetText(c->textPlace.texts[n].text.c_str());
    }
    // The wanted focus is asked for once, by a posted message. Setting focus_ to -1 keeps a later
    // change of curve from pulling the focus back, and a value outside 0 to 2 never asks for it.
    if (focus_ >= 0 && focus_ <= 2) {
        PostMessageTo(this, UM_SETDLGFOCUS, static_cast<uintptr_t>(kText + focus_), 0);
        focus_ = -1;
    }
}

bool TexteDialog::StoreCurve()
{
    Curve* c = shown_;
    // A curve that went meanwhile takes nothing.
    if (!c || !d_ || d_->IndexOfCurve(c) < 0)
        return true;
    // All six positions are checked before the undo copy and the first write, so a bad entry
    // returns false with the curve untouched.
    for (int n = 0; n < 3; ++n)
        if (!xEdit_[n]->Validate(false) || !yEdit_[n]->Validate(false))
            return false;
    // Must come before the writes below, or the copy would already hold the new texts.
    d_->SaveUndoCopy();
    for (int n = 0; n < 3; ++n) {
        StoreChanged(xEdit_[n], c->textPlace.texts[n].x);
        StoreChanged(yEdit_[n], c->textPlace.texts[n].y);
        c->textPlace.texts[n].text = FitStoredText(textEdit_[n]->WindowText(), CurveText::kTextSize - 1);
        const bool relative = FindCtrlAs<QAbstractButton>(this, kRelative + n)->isChecked();
        // Only the bit of text n changes. With flags 0x0203 and n = 1, checking "relativ" clears
        // bit 1 and gives 0x0201; unchecking "verkettet" below then clears 0x200 and leaves
        // 0x0001. The cast is needed because the shifts and masks are computed as int.
        c->textPlace.flags = static_cast<uint16_t>(relative ? c->textPlace.flags & ~(kAbsoluteBit << n)
                                                      : c->textPlace.flags | (kAbsoluteBit << n));
        if (n > 0) {
            const bool chained = FindCtrlAs<QAbstractButton>(this, kChained + n - 1)->isChecked();
            c->textPlace.flags = static_cast<uint16_t>(chained ? c->textPlace.flags | (kChainedBit << n)
                                                         : c->textPlace.flags & ~(kChainedBit << n));
        }
    }
    // Sent once after all three texts are stored, so that receivers find the curve complete.
    NoticeModified(this, *d_);
    return true;
}

bool TexteDialog::StoreControls()
{
    if (!StoreCurve())
        return false;
    // The controls first hand their values to the bound members; only then can the members be
    // copied to the diagram.
    colorPick_->Store();
    inCurveCheck_->TransferOut();
    d_->s.textColor = textColor_;
    d_->s.textsInCurveColor = inCurveColor_;
    return true;
}

void TexteDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == kTextColor && code == UM_PREVIEWCHANGED) {
        // A colour of its own: the texts no longer take the curve's.
        inCurveCheck_->SetCheck(0);
        return;
    }
    DiagCurveDialog::HandleCommand(id, code, sender);
}

namespace {

void RunTexteSample(QWidget* parent)
{
    Diagram d(DT_2D);
    for (int i = 0; i < 2; ++i) {
        auto* c = new Curve(DT_2D);
        c->textPlace.texts[0].text = "Maximum";
        c->textPlace.texts[1].text = "bei 5,3 K";
        // Index 1 is the second text, so the sample opens with its "verkettet" box checked.
        c->SetTextContinues(1, true);
        d.AppendCurve(c);
    }
    TexteDialog dialog(parent, &d, 0, 0, "Freie Texte - Plot 1");
    dialog.Execute();
}

[[maybe_unused]] const bool kListedTexte = ListDialog("curve_texts_2440", RunTexteSample);

}  // namespace
