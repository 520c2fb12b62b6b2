// The labels dialog of a diagram.
#include "plotwin/BeschrDialog.h"

#include <cstdio>

#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "ui/Check16.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/DialogMessages.h"
#include "ui/NumEditClasses.h"
#include "ui/TxtEdit.h"

namespace {

// Edits a diagram's title and caption together with their distances, text size, line spacing and
// index factors. The constructor builds the controls on member buffers, LoadControls fills them
// from the diagram's settings, and StoreControls checks the number edits, saves an undo copy and
// writes back. The array edits_ links the three: its order of six numbers is repeated in the value
// list of LoadControls and the pointer list of StoreControls, so a change in one place must be
// made in all of them.
DialogDescr BeschrDescr()
{
    DialogDescr d;
    d.resourceId = BeschrDialog::kResource;
    d.helpTopic = BeschrDialog::kHelpTopic;
    return d;
}

// Cuts the text to the buffer and always terminates it: 300 bytes copied into a buffer of 256
// leave the first 255. Passing the text as an argument of "%s" keeps a percent sign in it literal.
void BeschrCopyText(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

BeschrDialog::BeschrDialog(QWidget* parent, Diagram* d, DiagList* list, int focus, const std::string& caption)
    : DiagDialogBase(parent, BeschrDescr(), d, list, DC_Labels), focus_(focus)
{
    setWindowTitle(ToQ(caption));
    MakeChooser();
    const double big = 1e12;
    edits_[0] = new DblEdit(this, kCaptionDistance, &captionDistance_);
    edits_[1] = new DblEdit(this, kTitleDistance, &titleDistance_);
    // The lower bound of 1e-12 keeps the relative size above zero, while big is so large that it
    // hardly limits the entry.
    edits_[2] = new DblEdit(this, kTextSize, &textSize_, 1e-12, big);
    edits_[3] = new DblEdit(this, kSubFactor, &subFactor_, 0.1, 1);
    edits_[4] = new DblEdit(this, kRaiseFactor, &raise_, 0.1, 1);
    edits_[5] = new DblEdit(this, kLineSpacing, &lineSpacing_, 0, 100);
    for (DblEdit* e : edits_)
        AddCtrl(e, CtrlId(e));
    titleEdit_ = new TxtEdit(this, kTitle, title_, sizeof title_);
    captionEdit_ = new TxtEdit(this, kCaption, caption_, sizeof caption_);
    AddCtrl(titleEdit_, kTitle);
    AddCtrl(captionEdit_, kCaption);
    centredCheck_ = new V16Check(this, kCentred, &centred_);
    centredCheck_->setText(ToQ("z&entriert"));
    AddCtrl(centredCheck_, kCentred);
    AddStandardButtons();

    DialogForm form = StartForm();
    form.groups.push_back({nullptr,
                           {FormRow{0, {kTitle}, "&Titel:"},
                            FormRow{0, {kCaption}, "&Unterschrift:"},
                            FormRow{kCentred, {}}}});
    form.groups.push_back({"Abstände und Größen",
                           {FormRow{0, {kCaptionDistance}, "&Abstand zur Unterkante"},
                            FormRow{0, {kTitleDistance}, "Abstand zur &Oberkante"},
                            FormRow{0, {kTextSize}, "Relative &Schriftgröße"},
                            FormRow{0, {kLineSpacing}, "&Zeilenabstand"}}});
    form.groups.push_back({"Indizes",
                           {FormRow{0, {kSubFactor}, "&Größenfaktor"}, FormRow{0, {kRaiseFactor}, "&Verschiebung"}}});
    ArrangeForm(this, form);
}

void BeschrDialog::LoadControls()
{
    if (!d_)
        return;
    const DiagSettings& s = d_->s;
    const double values[6] = {s.captionDistance, s.titleDistance, s.textSize, s.subFactor, s.raiseFactor,
                              s.lineSpacing};
    for (int i = 0; i < 6; ++i)
        edits_[i]->SetVarValue(values[i]);
    BeschrCopyText(title_, sizeof title_, s.title);
    BeschrCopyText(caption_, sizeof caption_, s.caption);
    titleEdit_->Refresh();
    captionEdit_->Refresh();
    centredCheck_->Bind(&centred_);
    centredCheck_->SetCheck(s.captionCentred);
    // The focus change is posted rather than made here, so it is handled only after the current
    // call has returned to the message loop.
    if (focus_ == 0 || focus_ == 1)
        PostMessageTo(this, UM_SETDLGFOCUS, static_cast<uintptr_t>(focus_ == 0 ? kTitle : kCaption), 0);
    // The request is used up, so loading the controls again does not take the focus from where the
    // user has put it.
    focus_ = -1;
}

bool BeschrDialog::StoreControls()
{
    // All six edits are checked before anything is written, so a refused entry leaves the diagram
    // as it was.
    for (DblEdit* e : edits_)
        if (!e->Validate(false))
            return false;
    // Must come before the first write below, as the copy is to hold the old values.
    d_->SaveUndoCopy();
    titleEdit_->TransferOut();
    captionEdit_->TransferOut();
    DiagSettings& s = d_->s;
    double* fields[6] = {&s.captionDistance, &s.titleDistance, &s.textSize, &s.subFactor, &s.raiseFactor,
                         &s.lineSpacing};
    for (int i = 0; i < 6; ++i)
        StoreChanged(edits_[i], *fields[i]);
    // The buffers hold the typed texts only because of the two TransferOut calls above.
    d_->SetTitle(title_);
    d_->SetCaption(caption_);
    s.captionCentred = static_cast<int16_t>(centredCheck_->GetCheck());
    d_->MarkLayoutDirty();
    return true;
}

namespace {

void RunBeschrSample(QWidget* parent)
{
    // Declared before the dialog, so the diagram outlives the dialog that keeps a pointer to it.
    Diagram d(DT_2D);
    d.s.title = "Spektrum";
    d.s.caption = "Messung vom 3. Mai";
    BeschrDialog dialog(parent, &d, nullptr, 0, "Beschriftung - Plot 1");
    dialog.Execute();
}

[[maybe_unused]] const bool kListedBeschr = ListDialog("diagram_labels_1500", RunBeschrSample);

}  // namespace
