// The binary-format dialog (see BinFmtDialog.h).
#include "ui/BinFmtDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

#include "data/FileDetail.h"
#include "data/RandomFile.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "ui/Check16.h"
#include "ui/DialogCatalog.h"
#include "ui/FileDetailDialog.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"
#include "ui/RadioGroup.h"

namespace {

using Ids = BinFmtDialogIds;

// Edits a binary import format through working copies, so a refused close leaves the caller's
// format as it was. The constructor builds the controls and binds the three number edits to
// start_, count_ and gap_. SetupWindow then fills in the type, sign, target and length text, and
// HandleCommand keeps the sign box in step with the chosen number type. CanClose validates the
// edits, stores them into the copies, checks the range against the file length and only then
// writes the format.
DialogDescr BinFmtDescr()
{
    DialogDescr d;
    d.resourceId = Ids::kResource;
    d.helpTopic = Ids::kHelpTopic;
    return d;
}

} // namespace

BinFmtDialog::BinFmtDialog(QWidget* parent, BinImportFormat& format, RandomFile* file, const char* fileName)
    : HDialog(parent, BinFmtDescr()), format_(format), file_(file), name_(fileName ? fileName : "")
{
    setWindowTitle(ToQ("Auswahl von Binärdaten:"));
    if (file_)
        length_ = file_->Length();
    // The edits store into these members and not into format_, because the range check in CanClose
    // can still refuse the values after they are stored.
    start_ = format_.elements.offset;
    count_ = format_.elements.count;
    gap_ = format_.elements.gap;

    auto* main = new QVBoxLayout(this);
    lengthText_ = new QLabel(this);
    lengthText_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    AddCtrl(lengthText_, Ids::kLength);
    main->addWidget(lengthText_);

    auto* grid = new QGridLayout;
    // The edit pointer is taken by reference, so each call also sets the member that CanClose
    // later validates and stores. The label's buddy makes its & shortcut move the focus to the
    // edit.
    auto row = [&](int r, const char* text, S32Edit*& edit, int id, int32_t* var, int32_t lo) {
        edit = new S32Edit(this, id, var, lo, INT32_MAX);
        auto* label = new QLabel(ToQ(text), this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, "&Startposition in der Datei:", startEdit_, Ids::kStart, &start_, 0);
    // The count alone accepts -1; start and gap begin at 0.
    row(1, "&Anzahl der Datenwerte:", countEdit_, Ids::kCount, &count_, -1);
    row(2, "&Zwischenraum der Datenwerte:", gapEdit_, Ids::kGap, &gap_, 0);
    main->addLayout(grid);

    // The order of the buttons matters: FormatChanged takes indexes 0 to 2 as the integer types,
    // and CanClose turns the index into the element type.
    formatGroup_ = new RadioGroup(this, Ids::kFormat, 6, true);
    formatGroup_->setTitle(ToQ("Datenformat"));
    const char* formats[6] = {"&Byte (8 Bit Ganzzahl)",      "&Wort (16 Bit Ganzzahl)",
                              "&Long (32 Bit Ganzzahl)",     "&Float (32 Bit Gleitkomma)",
                              "&Double (64 Bit Gleitkomma)", "L&ong Double (80 Bit Gleitkomma)"};
    for (int i = 0; i < 6; ++i)
        formatGroup_->Button(i)->setText(ToQ(formats[i]));
    main->addWidget(formatGroup_);
    auto* below = new QHBoxLayout;
    targetGroup_ = new RadioGroup(this, Ids::kTarget, 3, true);
    targetGroup_->setTitle(ToQ("Daten verwenden als:"));
    const char* targets[3] = {"&X", "&Y", "&Z"};
    for (int i = 0; i < 3; ++i)
        targetGroup_->Button(i)->setText(ToQ(targets[i]));
    signedBox_ = new Check16(this, Ids::kSigned, "Ganzzahlen mit &Vorzeichen");
    below->addWidget(signedBox_, 0, Qt::AlignTop);
    below->addStretch();
    below->addWidget(targetGroup_);
    main->addLayout(below);
    main->addStretch(1);

    auto* inspect = AddButton(Ids::kInspect, "Datei &inspizieren");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(inspect);
    buttons->addStretch();
    buttons->addLayout(AddButtonRow({{IDOK, "OK"}, {IDCANCEL, "Abbrechen"}, {CM_HELPBUTTON, "Hilfe"}}));
    main->addLayout(buttons);
}

void BinFmtDialog::SetupWindow()
{
    HDialog::SetupWindow();
    const bool isSigned = BinaryElemTypeIsSigned(format_.elements.type);
    signedBox_->SetCheck(isSigned ? 1 : 0);
    formatGroup_->SetValue(BinaryFormatIndex(format_.elements.type, isSigned), true);
    // Called directly so that the sign box is enabled or disabled for the initial format too, not
    // just after a command from the group.
    FormatChanged();
    char text[64];
    if (file_ && name_.empty()) {
        std::snprintf(text, sizeof text, "Dateilänge: %lld Bytes", static_cast<long long>(length_));
        lengthText_->setText(ToQ(text));
    } else if (file_) {
        // Only the length goes through the fixed buffer; the name is joined as a string, so a long
        // path is not cut off.
        std::snprintf(text, sizeof text, " (%lld Bytes)", static_cast<long long>(length_));
        lengthText_->setText(ToQ(name_ + text));
    } else {
        lengthText_->setText(ToQ(name_));
    }
    // An empty file has nothing to inspect, and without a file there is nothing to open.
    EnableCtrl(Ids::kInspect, file_ && length_ >= 1);
    // A negative target means that the caller does not ask for one: the group is hidden, and
    // CanClose leaves the field alone.
    if (format_.target < 0)
        targetGroup_->SetGroupVisible(false);
    else
        targetGroup_->SetValue(format_.target, false);
}

void BinFmtDialog::FormatChanged()
{
    const int index = formatGroup_->GetValue();
    // Only byte, word and long have a choice of sign. For the floating-point types the box is
    // disabled but keeps its tick.
    signedBox_->setEnabled(index >= 0 && index <= 2);
}

void BinFmtDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == Ids::kFormat) {
        FormatChanged();
        return;
    }
    if (id == Ids::kInspect) {
        if (file_) {
            // A null result means success; otherwise it is the error text to show.
            if (const char* error = ShowFileDetail(this, file_, name_.empty() ? nullptr : name_.c_str()))
                FileErrorBox(this, name_.c_str(), error, nullptr, 0);
        }
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

bool BinFmtDialog::CanClose()
{
    // All three are validated before the first is stored, so one refused entry leaves all the
    // copies unchanged.
    for (S32Edit* e : {startEdit_, countEdit_, gapEdit_})
        if (!e->Validate(false))
            return false;
    for (S32Edit* e : {startEdit_, countEdit_, gapEdit_})
        e->Store();
    const int type = BinaryElementType(formatGroup_->GetValue(), signedBox_->GetCheck() != 0);
    if (file_) {
        // This must follow the Store calls, since it reads the copies. Without a file there is no
        // length to check against, and the range is accepted as entered.
        if (const char* error = CheckBinaryRange(start_, count_, type, length_)) {
            ErrorBoxCaption(this, error, "Fehler:");
            return false;
        }
    }
    // Nothing below can refuse any more, so the format is written as a whole.
    format_.elements.offset = start_;
    format_.elements.count = count_;
    format_.elements.gap = gap_;
    format_.elements.type = type;
    if (format_.target >= 0)
        format_.target = static_cast<int16_t>(targetGroup_->GetValue());
    return true;
}

namespace {

// The constant exists for its initializer, which registers the dialog at program start. It runs on
// a local format with a name but no file, so the name alone is shown and inspecting is disabled.
[[maybe_unused]] const bool kListedBinFmt = ListDialog("binary_format_15700", [](QWidget* p) {
    BinImportFormat format;
    BinFmtDialog(p, format, nullptr, "messung.bin").Execute();
});

} // namespace
