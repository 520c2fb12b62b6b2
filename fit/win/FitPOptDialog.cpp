/*
 * Edits how fitted parameters appear in plots: a flag, a text template and, through a callback,
 * three curve patterns. The constructor fills the controls from the model and the caller's flag,
 * and CanClose writes both back, so cancelling need not undo any typing. While the user types,
 * LimitTemplate holds the text to its limit. Enter and the visible Ok button arrive as different
 * commands, which HandleCommand keeps apart.
 */
#include "fit/win/FitPOptDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "fit/FitModel.h"
#include "fit/FitModelDesc.h"
#include "fit/FitParameterText.h"
#include "fit/win/FitEditText.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"

namespace {

// Indexed like the curve buttons: data, model, difference.
const char* const kCurveCaptions[3] = {"Muster für Datenkurven in Plots", "Muster für Modellkurven in Plots",
                                       "Muster für Differenzkurven in Plots"};

}  // namespace

// Keeps references to plotOptions and model, so both must outlive the dialog.
FitPOptDialog::FitPOptDialog(QWidget* parent, int16_t& plotOptions, FitModel& model,
                             std::function<void(int, const char*)> editCurve)
    : HDialog(parent, DialogDescr{kHelpTopic, kResource, nullptr, nullptr}), plotOptions_(plotOptions),
      model_(model), editCurve_(std::move(editCurve))
{
    setWindowTitle(ToQ("Anzeigeoptionen für Fit-Parameter"));
    auto* main = new QVBoxLayout(this);
    const FitModelDesc* desc = model.Desc();
    auto* name = new QLabel(ToQ(desc && desc->name ? desc->name : "..."), this);
    SetCtrlId(name, kName);
    main->addWidget(name);
    auto* source = new QPlainTextEdit(this);
    source->setReadOnly(true);
    source->setPlainText(FitEditShown(model.SourceText()));
    source->setMaximumHeight(90);
    source->setAccessibleName(ToQ("Modell"));
    AddCtrl(source, kSource);
    main->addWidget(source);
    show_ = new QCheckBox(ToQ("Parameter in Plots &anzeigen"), this);
    AddCtrl(show_, kShowInPlots);
    show_->setChecked(plotOptions != 0);
    main->addWidget(show_);
    auto* label = new QLabel(ToQ("&Parameter-Template:"), this);
    template_ = new QPlainTextEdit(this);
    AddCtrl(template_, kTemplate);
    template_->setPlainText(FitEditShown(FormatTextForEdit(model.FormatText())));
    label->setBuddy(template_);
    LabelField(label, template_);
    // Connected after the first text is set, so the limit applies from the first later change on.
    QObject::connect(template_, &QPlainTextEdit::textChanged, this, [this] { LimitTemplate(); });
    main->addWidget(label);
    main->addWidget(template_, 1);
    auto* defaults = new QHBoxLayout;
    defaults->addWidget(AddButton(kColumnDefault, "Vorgabe: &Spalte"));
    defaults->addWidget(AddButton(kLineDefault, "Vorgabe: &Zeile"));
    main->addLayout(defaults);
    auto* curves = new QHBoxLayout;
    const char* curveTexts[3] = {"&Datenkurve ...", "&Modellkurve ...", "Di&fferenzkurve ..."};
    for (int i = 0; i < 3; ++i) {
        QAbstractButton* b = AddButton(kDataCurve + i, curveTexts[i]);
        // An empty callback disables the buttons; HandleCommand tests it again before calling.
        b->setEnabled(static_cast<bool>(editCurve_));
        curves->addWidget(b);
    }
    main->addLayout(curves);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Has its own id, because IDOK is what Enter sends through the hidden default button.
    buttons->addWidget(AddButton(kOk, "&Ok"));
    buttons->addWidget(AddButton(IDCANCEL, "A&bbrechen"));
    buttons->addWidget(AddButton(CM_HELPBUTTON, "&Hilfe"));
    // "Ok" (1) lies outside the visible area: Enter stays in the template.
    auto* hidden = static_cast<QPushButton*>(AddButton(IDOK, "Ok"));
    hidden->setFixedSize(0, 0);
    hidden->setDefault(true);
    buttons->addWidget(hidden);
    main->addLayout(buttons);
    resize(520, 440);
}

// Measures the text as it would be with CR LF, where each break takes two places. 510 letters and
// one break count 512, over the limit of 511; the loop keeps the 510 letters and drops the break
// whole, as 510 + 2 no longer fits.
void FitPOptDialog::LimitTemplate()
{
    if (limiting_)
        return;
    const QString text = template_->toPlainText();
    const int lines = static_cast<int>(text.count('\n'));
    if (text.size() + lines <= kTemplateLimit)
        return;
    // Cut where the count with CR LF reaches the limit.
    int kept = 0, counted = 0;
    while (kept < text.size() && counted + (text[kept] == '\n' ? 2 : 1) <= kTemplateLimit) {
        counted += text[kept] == '\n' ? 2 : 1;
        ++kept;
    }
    // setPlainText emits textChanged and so calls this method again; the flag makes that inner
    // call return at once.
    limiting_ = true;
    QTextCursor cursor = template_->textCursor();
    // Replacing the text resets the cursor, so its position is saved first and moved back to the
    // new end if it lay in the part cut off.
    const int position = std::min(cursor.position(), kept);
    template_->setPlainText(text.left(kept));
    cursor = template_->textCursor();
    cursor.setPosition(position);
    template_->setTextCursor(cursor);
    limiting_ = false;
}

bool FitPOptDialog::CanClose()
{
    // The flag is stored as 0 or 1, whatever other nonzero value it had before.
    plotOptions_ = static_cast<int16_t>(show_->isChecked() ? 1 : 0);
    // The conversions run in the reverse order of the constructor, which applied FormatTextForEdit
    // first and FitEditShown last.
    model_.SetFormatText(FormatTextFromEdit(FitEditStored(template_->toPlainText())).c_str());
    return true;
}

void FitPOptDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case IDOK:
        // Enter in the template edit: a line break there.
        template_->insertPlainText("\n");
        // Enter may come while another control has the focus; the break still goes into the
        // template, and typing continues there.
        template_->setFocus();
        return;
    case kOk: CloseWindow(IDOK); return;
    case kLineDefault:
    case kColumnDefault: {
        std::string text;
        // The two defaults differ only in the separator between parameters. The text goes into the
        // edit, where LimitTemplate checks it too, and reaches SetFormatText only in CanClose.
        model_.BuildFormatText(text, id == kLineDefault ? ",  " : "\r\n");
        template_->setPlainText(FitEditShown(text));
        return;
    }
    case kDataCurve:
    case kModelCurve:
    case kDiffCurve:
        // The three ids are consecutive, so 9690 - 9688 = 2 selects the difference curve and its
        // caption.
        if (editCurve_)
            editCurve_(id - kDataCurve, kCurveCaptions[id - kDataCurve]);
        return;
    default: HDialog::HandleCommand(id, code, sender);
    }
}

namespace {

[[maybe_unused]] const bool kListed = ListDialog("fit_parameter_options_9680", [](QWidget* parent) {
    FitModel model(FindFitModel(FitModelBoltzmann));
    model.ResetToDefaults();
    int16_t options = 1;
    FitPOptDialog(parent, options, model, nullptr).Execute();
});

}  // namespace
