// The legend dialog of a diagram and its position preview.
#include "plotwin/LegendeDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagNotices.h"
#include "ui/BitCheck.h"
#include "ui/Check16.h"
#include "ui/ColorPickButton.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/DialogMessages.h"
#include "ui/HEdit.h"
#include "ui/NumEditClasses.h"
#include "ui/TxtEdit.h"

namespace {

// Edits where and how a diagram's legend is drawn, together with the legend texts of its curves,
// beside a small picture of its place. Settings flow from the diagram into member variables and
// controls when loading, and StoreControls writes them back once the numbers are valid. The curve
// texts take a second path: they go to the curve shown so far as soon as another one is chosen.
// Preview clicks, number edits and the retry timer meet in HandleCommand, which keeps the picture
// and the position fields in step.
DialogDescr LegendeDescr()
{
    DialogDescr d;
    d.resourceId = LegendeDialog::kResource;
    d.helpTopic = LegendeDialog::kHelpTopic;
    return d;
}

// 1 + 16 + 32 + 64 + 128 = 241: five bits for the five captions set in the constructor. The button
// ids run on from kFlags to kFlags + 4 although the bits skip 1 to 3, so an id offset is not a bit
// number.
constexpr uint32_t kFlagMask = 241;   // bits 0, 4, 5, 6, 7
constexpr int kToLeft = LegendeDialog::kFlags + 1, kUpwards = LegendeDialog::kFlags + 2,
              kFree = LegendeDialog::kFlags + 3;

// Text longer than the buffer is cut to size - 1 bytes and still ends in a zero byte; a 256 byte
// field takes 255. Going through "%s" keeps percent signs in a user's text from being read as
// formats.
void LegendeCopyText(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

PositionControl::PositionControl(QWidget* parent, int id) : QWidget(parent)
{
    SetCtrlId(this, id);
    setMinimumSize(120, 90);
    setAccessibleName(QStringLiteral("Position der Legende"));
}

void PositionControl::SetPreview(const LegendPreviewRect& r)
{
    rect_ = r;
    update();
}

// The rectangle holds fractions of the frame with y growing upwards, while the painter's y grows
// downwards, hence 1 - y1 for the top edge. With H = 100, y1 = 0.8 and y0 = 0.5 the box starts at
// 20 and is 30 high.
void PositionControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // One pixel narrower and lower, because drawRect puts its right and bottom lines just outside
    // the given size and they would fall off the widget.
    const QRect c = rect().adjusted(0, 0, -1, -1);
    p.fillRect(c, palette().base());
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(c);
    const double L = c.left(), T = c.top(), W = c.width(), H = c.height();
    const QRectF preview(L + rect_.x0 * W, T + (1 - rect_.y1) * H, (rect_.x1 - rect_.x0) * W,
                         (rect_.y1 - rect_.y0) * H);
    p.setPen(QPen(palette().color(QPalette::Highlight), 1));
    p.drawRect(preview);
    // The cross at the point the legend hangs from.
    const double cx = rect_.anchoredLeft ? preview.right() : preview.left();
    // A legend that extends to the left has its point on the right edge, one that extends upwards
    // has it on the bottom edge.
    const double cy = rect_.anchoredUp ? preview.bottom() : preview.top();
    p.drawLine(QPointF(cx - 4, cy), QPointF(cx + 4, cy));
    p.drawLine(QPointF(cx, cy - 4), QPointF(cx, cy + 4));
}

// Turns the pixel into fractions of the frame, moves the box there and lets the dialog read it
// back through Preview(). In a widget 101 by 101 pixels a click at (50, 25) gives fx = 0.5 and fy
// = 0.75. The box must be moved before the command is sent, or the dialog would take over the old
// place.
void PositionControl::mousePressEvent(QMouseEvent* e)
{
    // Sizes of 1 or less would make the divisors below zero or negative.
    if (e->button() == Qt::LeftButton && width() > 1 && height() > 1) {
        const double fx = e->position().x() / (width() - 1);
        const double fy = 1 - e->position().y() / (height() - 1);
        const double w = rect_.x1 - rect_.x0, h = rect_.y1 - rect_.y0;
        // Width and height were read beforehand, so the box keeps its size; y1 is the upper edge
        // and takes the clicked height.
        rect_.x0 = fx, rect_.x1 = fx + w;
        rect_.y1 = fy, rect_.y0 = fy - h;
        update();
        // The click goes on to the dialog as the control's command.
        if (PWindow* dialog = AsPWindow(window()))
            dialog->HandleCommand(CtrlId(this), BN_CLICKED, this);
    }
    QWidget::mousePressEvent(e);
}

// Creates the controls on top of the member variables, sends their signals into HandleCommand and
// arranges the form. The start request is merely kept here; LoadControls and LoadEntries use it
// up.
LegendeDialog::LegendeDialog(QWidget* parent, Diagram* d, DiagList* list, int start, const std::string& caption)
    : DiagDialogBase(parent, LegendeDescr(), d, list, DC_Legend), start_(start)
{
    setWindowTitle(ToQ(caption));
    MakeChooser();
    const struct {
        int id;
        const char* text;
    } checks[4] = {{kShown, "&Legende anzeigen"},
                   {kCurveColour, "Textfarbe wie &Kurven"},
                   {kFrame, "&Rahmen zeichnen"},
                   {kTransparent, "&Transparent"}};
    // Same order as checks: the index joins id, caption and variable. LoadControls and
    // StoreControls count on it too, with 0 shown, 1 curve colour, 2 frame and 3 transparent.
    int16_t* vars[4] = {&shown_, &curveColour_, &frame_, &transparent_};
    for (int i = 0; i < 4; ++i) {
        checks_[i] = new V16Check(this, checks[i].id, vars[i]);
        checks_[i]->setText(ToQ(checks[i].text));
        AddCtrl(checks_[i], checks[i].id);
    }
    backgroundPick_ = new ColorPickControl(this, kBackground, 0, 3, &background_);
    backgroundPick_->setText(ToQ("&Hintergrundfarbe"));
    AddCtrl(backgroundPick_, kBackground);
    fontEdit_ = new S16Edit(this, kFontSize, &fontSize_, 1, 10000);
    symbolEdit_ = new S16Edit(this, kSymbolWidth, &symbolWidth_, 0, 999);
    xEdit_ = new DblEdit(this, kX, &x_, -1000, 1000);
    yEdit_ = new DblEdit(this, kY, &y_, -1000, 1000);
    for (NumEditBase* e : std::initializer_list<NumEditBase*>{fontEdit_, symbolEdit_, xEdit_, yEdit_}) {
        // Adds the two notification flags to those already set; the preview follows the numbers by
        // way of EN_VALUECHANGED in HandleCommand.
        e->SetEditFlags(static_cast<uint16_t>(e->EditFlags() | NotifyOnStep | NotifyOnEdit));
        AddCtrl(e, CtrlId(e));
    }
    titleEdit_ = new TxtEdit(this, kTitle, title_, sizeof title_);
    entryEdit_ = new TxtEdit(this, kEntry, entry_, sizeof entry_);
    polyEdit_ = new TxtEdit(this, kPolynomial, polynomial_, sizeof polynomial_);
    for (TxtEdit* e : {titleEdit_, entryEdit_, polyEdit_})
        AddCtrl(e, CtrlId(e));
    auto* entryLabel = new QLabel(ToQ("&Datensatzkommentar:"), this);
    AddCtrl(entryLabel, kEntryLabel);
    auto* polyLabel = new QLabel(ToQ("Eintrag zum &Polynom:"), this);
    AddCtrl(polyLabel, kPolynomialLabel);
    flagChecks_ = new BitCheck(this, kFlags, kFlagMask, &flags_);
    const char* flagTexts[5] = {"&zentrieren", "n&ach links", "&nach oben", "&Frei im Plot positionieren",
                                "&Reihenfolge umkehren"};
    // The buttons belong to BitCheck and are looked up by id; one that is not found is skipped.
    // Each click is passed on under the button's own id, so HandleCommand can tell the flags that
    // move the legend from the other two.
    for (int i = 0; i < 5; ++i)
        if (auto* b = FindCtrlAs<QAbstractButton>(this, kFlags + i)) {
            b->setText(ToQ(flagTexts[i]));
            const int id = kFlags + i;
            QObject::connect(b, &QAbstractButton::clicked, this, [this, id, b] { HandleCommand(id, BN_CLICKED, b); });
        }
    position_ = new PositionControl(this, kPosition);
    AddCtrl(position_, kPosition);
    curves_ = new CrvList(this, kCurves);
    AddCtrl(curves_, kCurves);
    QObject::connect(curves_, &QListWidget::currentRowChanged, this,
                     [this](int) { HandleCommand(kCurves, LBN_SELCHANGE, curves_); });
    if (!box_)
        SetSelectionList(curves_, false);
    // Fires once per start. UpdatePreview starts it again after each failed attempt, so the dialog
    // keeps asking every 200 ms until a preview can be computed.
    retry_.setSingleShot(true);
    retry_.setInterval(200);
    QObject::connect(&retry_, &QTimer::timeout, this, [this] { HandleCommand(kPreviewCommand, 0, nullptr); });
    AddStandardButtons();

    DialogForm form = StartForm();
    form.groups.push_back({nullptr,
                           {FormRow{kShown, {}}, FormRow{kCurveColour, {}}, FormRow{kFrame, {}},
                            FormRow{kTransparent, {}}, FormRow{kBackground, {}},
                            FormRow{0, {kFontSize}, "&Schriftgröße in %"}, FormRow{0, {kTitle}, "T&itel:"}}});
    form.groups.push_back({"Position",
                           {FormRow{0, {kX}, "&X-Position"}, FormRow{0, {kY}, "&Y-Position"},
                            FormRow{0, {kSymbolWidth}, "&Breite des Symbolbereichs (in Zeichenbreiten):"},
                            FormRow{0, {kPosition}, "Vorschau"}, FormRow{kFlags, {}}, FormRow{kFlags + 1, {}},
                            FormRow{kFlags + 2, {}}, FormRow{kFlags + 3, {}}, FormRow{kFlags + 4, {}}}});
    form.groups.push_back({"Einträge",
                           {FormRow{0, {kCurves}, "Kurven:"}, FormRow{kEntryLabel, {kEntry}},
                            FormRow{kPolynomialLabel, {kPolynomial}}}});
    ArrangeForm(this, form);
}

// Takes the diagram's settings into the variables and controls; without a diagram the dialog stays
// as it is. The marks about typing and clicking are cleared last, so that each load begins with a
// clean state.
void LegendeDialog::LoadControls()
{
    if (!d_)
        return;
    const DiagSettings& s = d_->s;
    // Zero and negative values both appear as an unticked box.
    shown_ = s.legendShown > 0 ? 1 : 0;
    curveColour_ = s.legendTextInCurveColor;
    frame_ = s.legendFrame;
    transparent_ = s.legendTransparent;
    int16_t* vars[4] = {&shown_, &curveColour_, &frame_, &transparent_};
    for (int i = 0; i < 4; ++i)
        checks_[i]->Bind(vars[i]);
    background_ = s.legendBackground;
    backgroundPick_->Bind(&background_);
    fontEdit_->SetVarValue(s.legendFontSize);
    symbolEdit_->SetVarValue(s.legendSymbolWidth);
    xEdit_->SetVarValue(s.legendX);
    yEdit_->SetVarValue(s.legendY);
    LegendeCopyText(title_, sizeof title_, s.legendTitle);
    titleEdit_->Refresh();
    flags_ = static_cast<int16_t>(s.legendFlags);
    flagChecks_->Bind(&flags_);
    // Has to come after the numbers and flags are set, since the preview reads the controls and
    // not the settings.
    UpdatePreview();
    // The start request yields a curve to select and possibly a field to focus. The focus is
    // posted here for a legend line (start_ >= 0); for -1 LoadEntries sees to it.
    const LegendStart st = ResolveLegendStart(*d_, start_);
    if (st.focus != LF_None && start_ >= 0)
        PostMessageTo(this, UM_SETDLGFOCUS, static_cast<uintptr_t>(st.focus), 0);
    // Filling the list reports a new row; the entries load once, below.
    loading_ = true;
    curves_->SetDiagram(d_, st.curve);
    loading_ = false;
    LoadEntries();
    edited_ = false;
    shownClicked_ = false;
}

// Looks the curve up afresh from the selected key. Null without a diagram; callers treat null as
// no curve chosen.
Curve* LegendeDialog::ChosenCurve() const
{
    return d_ ? d_->GetCurve(curves_->GetSelKey()) : nullptr;
}

// Shows the texts of the chosen curve, or empties and disables the fields when there is none.
// Afterwards shownCurve_ names the curve whose texts stand in the fields, which is what
// StoreEntries relies on.
void LegendeDialog::LoadEntries()
{
    Curve* c = ChosenCurve();
    auto* label = FindCtrlAs<QLabel>(this, kEntryLabel);
    if (c) {
        char text[64];
        // Keys count from 0 and the label from 1, so key 2 is shown as 3.
        std::snprintf(text, sizeof text, LegendEntryLabelFormat(box_ != nullptr), curves_->GetSelKey() + 1);
        label->setText(ToQ(text));
        LegendeCopyText(entry_, sizeof entry_, c->legend.text);
    } else {
        label->setText(QString());
        entry_[0] = 0;
    }
    entryEdit_->Refresh();
    EnableCtrl(kEntry, c != nullptr);
    // The polynomial entry exists for mode 1; otherwise its field is emptied and disabled.
    // StoreEntries tests the same mode, so the emptied field does not overwrite polyText.
    const bool poly = c && c->poly.mode == 1;
    LegendeCopyText(polynomial_, sizeof polynomial_, poly ? c->legend.polyText : std::string());
    polyEdit_->Refresh();
    EnableCtrl(kPolynomial, poly);
    EnableCtrl(kPolynomialLabel, poly);
    shownCurve_ = c;
    // A start other than -1 leaves the focus alone for this load and is then used up. With start_
    // = 3 the first load turns it into -1, and the next choice of a curve puts the focus on the
    // entry field.
    if (start_ == -1)
        PostMessageTo(this, UM_SETDLGFOCUS, static_cast<uintptr_t>(kEntry), 0);
    else
        start_ = -1;
}

// Writes to shownCurve_ and not to the chosen curve, because on a change of row the list already
// reports the new one. As it runs at each such change, texts reach the diagram before the dialog
// itself is stored.
void LegendeDialog::StoreEntries()
{
    // The curve may have gone meanwhile (a modeless dialog): only one of
    // the diagram's curves takes the texts.
    if (!d_ || !shownCurve_ || d_->IndexOfCurve(shownCurve_) < 0)
        return;
    d_->SaveUndoCopy();
    // Brings the field's text into entry_, which the next line copies to the curve.
    entryEdit_->TransferOut();
    shownCurve_->legend.text = entry_;
    if (shownCurve_->poly.mode == 1) {
        polyEdit_->TransferOut();
        shownCurve_->legend.polyText = polynomial_;
    }
    NoticeModified(this, *d_);
}

// Checks the four numbers before anything is written, so a refused value leaves the diagram
// untouched and returns false.
bool LegendeDialog::StoreControls()
{
    // The list holds base pointers, so the pointer itself decides the cast: the two positions are
    // DblEdit, font size and symbol width S16Edit. A field added here needs its type added to this
    // choice.
    for (NumEditBase* e : std::initializer_list<NumEditBase*>{xEdit_, yEdit_, fontEdit_, symbolEdit_})
        if (!(e == xEdit_ || e == yEdit_ ? static_cast<DblEdit*>(e)->Validate(false)
                                         : static_cast<S16Edit*>(e)->Validate(false)))
            return false;
    // Taken ahead of the first write, so that the copy holds the old settings.
    d_->SaveUndoCopy();
    StoreEntries();
    DiagSettings& s = d_->s;
    StoreChanged(xEdit_, s.legendX);
    StoreChanged(yEdit_, s.legendY);
    StoreChanged(fontEdit_, s.legendFontSize);
    backgroundPick_->Store();
    s.legendBackground = background_;
    StoreChanged(symbolEdit_, s.legendSymbolWidth);
    // Read from the boxes rather than from shown_ and its neighbours, so a tick set by
    // HandleCommand while typing counts as well.
    s.legendShown = static_cast<int16_t>(checks_[0]->GetCheck());
    s.legendTextInCurveColor = static_cast<int16_t>(checks_[1]->GetCheck());
    s.legendFrame = static_cast<int16_t>(checks_[2]->GetCheck());
    s.legendTransparent = static_cast<int16_t>(checks_[3]->GetCheck());
    // Fills flags_ first; the cast back to unsigned then keeps the bits as they are.
    flagChecks_->TransferOut();
    s.legendFlags = static_cast<uint16_t>(flags_);
    titleEdit_->TransferOut();
    s.legendTitle = title_;
    d_->MarkLayoutDirty();
    NoticeModified(this, *d_);
    return true;
}

// Once the base class agrees, a new preview is queued. It runs when control is back in the event
// loop, after the present command is done, and is dropped if the dialog is destroyed before that.
bool LegendeDialog::CanClose()
{
    if (!DiagDialogBase::CanClose())
        return false;
    QMetaObject::invokeMethod(this, [this] { HandleCommand(kPreviewCommand, 0, nullptr); }, Qt::QueuedConnection);
    return true;
}

// Works from what the controls show, so changes not yet stored are previewed too. If one of the
// four numbers is invalid the last picture stays.
void LegendeDialog::UpdatePreview()
{
    if (!d_)
        return;
    if (!xEdit_->Validate(true) || !yEdit_->Validate(true) || !fontEdit_->Validate(true) ||
        !symbolEdit_->Validate(true))
        return;
    const auto checked = [this](int id) {
        // A button that cannot be found counts as not ticked.
        auto* b = FindCtrlAs<QAbstractButton>(this, id);
        return b && b->isChecked();
    };
    const LegendPreviewInput in =
        LegendPreviewInputFor(*d_, fontEdit_->M().Value, symbolEdit_->M().Value, xEdit_->M().Value,
                              yEdit_->M().Value, checked(kToLeft), checked(kUpwards), checked(kFree));
    LegendPreviewRect r;
    // No rectangle can be given yet: the old one stays, and the timer leads back here through
    // kPreviewCommand.
    if (!ComputeLegendPreview(in, r)) {
        retry_.start();
        return;
    }
    position_->SetPreview(r);
}

void LegendeDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case kPreviewCommand: UpdatePreview(); return;
    case kX:
    case kY:
    case kFontSize:
    case kSymbolWidth:
        if (code == EN_VALUECHANGED)
            UpdatePreview();
        return;
    case kToLeft:
    case kUpwards:
    case kFree: UpdatePreview(); return;
    // Once the user has clicked this box, typing no longer changes it until the next load.
    case kShown: shownClicked_ = true; return;
    case kTitle:
    case kEntry:
    case kPolynomial:
        // The first typing in a text field after a load ticks "Legende anzeigen", as a text would
        // otherwise not be seen. edited_ limits this to one time, so the box can be cleared again
        // while typing goes on.
        if (code == EN_TEXTTYPED && !edited_ && !shownClicked_) {
            checks_[0]->setChecked(true);
            edited_ = true;
        }
        return;
    case kCurves:
        // A report for the curve already shown is ignored. Storing must come before loading, which
        // overwrites both the text buffers and shownCurve_.
        if (!loading_ && ChosenCurve() != shownCurve_) {
            StoreEntries();
            LoadEntries();
        }
        return;
    case kPosition: {
        // The click has already moved the rectangle; its top left corner (x0, y1) becomes the new
        // position. The fields are filled by code, so they are marked as modified by hand.
        // UpdatePreview then computes the box again from these numbers and the direction flags.
        const LegendPreviewRect& r = position_->Preview();
        xEdit_->Display(r.x0);
        yEdit_->Display(r.y1);
        xEdit_->setModified(true);
        yEdit_->setModified(true);
        UpdatePreview();
        return;
    }
    default: DiagDialogBase::HandleCommand(id, code, sender);
    }
}

// The request must be in place before the base class loads again, since LoadControls reads it.
void LegendeDialog::Refresh(int start)
{
    start_ = start;
    DiagDialogBase::Refresh(start);
}

// Replaces what stands in the entry field, including typing not yet stored; the polynomial text
// stays. The null test comes first because ChosenCurve may be null as well and would then compare
// equal.
void LegendeDialog::RefreshEntry(int flag, const Curve* c)
{
    if (flag != 0 || !c || c != ChosenCurve())
        return;
    LegendeCopyText(entry_, sizeof entry_, c->legend.text);
    entryEdit_->Refresh();
}

namespace {

// Shows the dialog on a 2D diagram with two named curves of two points each; start -1 selects the
// first.
void RunLegendeSample(QWidget* parent)
{
    Diagram d(DT_2D);
    for (const char* text : {"Messreihe", "Ausgleich"}) {
        auto* x = new Arry;
        x->Init1D(ArryElemType::Double, 2);
        auto* y = new Arry;
        y->Init1D(ArryElemType::Double, 2);
        if (Curve* c = d.AddCurve(x, y, nullptr, 1, true, false))
            c->legend.text = text;
    }
    d.s.legendTitle = "Legende";
    LegendeDialog dialog(parent, &d, nullptr, -1, "Legende - Plot 1");
    dialog.Execute();
}

// The variable exists so that ListDialog runs during static initialisation; its value is not read.
[[maybe_unused]] const bool kListedLegende = ListDialog("diagram_legend_2400", RunLegendeSample);

}  // namespace
