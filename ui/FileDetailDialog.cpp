// The file detail dialog (see FileDetailDialog.h).
#include "ui/FileDetailDialog.h"

#include <QButtonGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/DataFileError.h"
#include "data/FileDetail.h"
#include "data/FileListing.h"
#include "data/RandomFile.h"
#include "platform/Controls.h"
#include "platform/DroppedFiles.h"
#include "platform/WinDefs.h"
#include "ui/DialogCatalog.h"
#include "ui/DialogForm.h"
#include "ui/HEdit.h"
#include "ui/MessageBoxes.h"
#include "ui/NumEditClasses.h"

namespace {

using DetailIds = FileDetailIds;

DialogDescr DetailDescr()
{
    DialogDescr d;
    d.resourceId = DetailIds::kResource;
    d.helpTopic = DetailIds::kHelpTopic;
    return d;
}

// The caption "Datei-Info -- Details" with the title of the nearest window
// above that has one, cut with "..." to 79 characters.
std::string DetailCaption(QWidget* parent)
{
    std::string title;
    for (QWidget* w = parent; w && title.empty(); w = w->parentWidget())
        title = FromQ(w->windowTitle());
    return FileInfoCaption(title.c_str(), "Datei-Info -- Details");
}

std::string LengthText(const std::string& name, int64_t length)
{
    char text[64];
    // Without a name the text reads "Dateilänge: 12 Bytes", with one "a.bin (12 Bytes)". The name
    // is joined outside the fixed buffer, so a long path is not cut.
    if (name.empty()) {
        std::snprintf(text, sizeof text, "Dateilänge: %lld Bytes", static_cast<long long>(length));
        return text;
    }
    std::snprintf(text, sizeof text, " (%lld Bytes)", static_cast<long long>(length));
    return name + text;
}

} // namespace

// The file stays the caller's and must outlive the dialog, unless TakeFile replaces it by one the
// dialog owns. The constructor only builds the controls; SetupWindow sets the starting format and
// step. From then on position_, format_, rows_ and the file decide what is shown, and changes to
// them end in DrawDump.
FileDetailDialog::FileDetailDialog(QWidget* parent, RandomFile* file, int64_t length, const char* fileName)
    : HDialog(parent, DetailDescr()), file_(file), length_(length), name_(fileName ? fileName : "")
{
    setWindowTitle(ToQ(DetailCaption(parent)));
    setAcceptDrops(true);
    auto* main = new QVBoxLayout(this);
    nameText_ = new QLabel(this);
    AddCtrl(nameText_, DetailIds::kName);
    main->addWidget(nameText_);

    auto* top = new QHBoxLayout;
    auto* values = new QGridLayout;
    auto field = [&](int id) {
        auto* e = new QLineEdit(this);
        e->setReadOnly(true);
        AddCtrl(e, id);
        return e;
    };
    const struct {
        const char* label;
        int ids[3];
    } rows[] = {
        {"Byte", {DetailIds::kByteSigned, DetailIds::kByteUnsigned, DetailIds::kByteHex}},
        {"Wort", {DetailIds::kWordSigned, DetailIds::kWordUnsigned, DetailIds::kWordHex}},
        {"Long", {DetailIds::kLongSigned, DetailIds::kLongUnsigned, DetailIds::kLongHex}},
        {"Float", {DetailIds::kFloat, 0, 0}},
        {"Double", {DetailIds::kDouble, 0, 0}},
        {"Long Double", {DetailIds::kLongDouble, 0, 0}},
    };
    int r = 0;
    for (const auto& row : rows) {
        auto* label = new QLabel(ToQ(row.label), this);
        values->addWidget(label, r, 0);
        // A 0 as second id marks a type with a single value, whose field then spans the three
        // columns that the integer types use for signed, unsigned and hex.
        if (row.ids[1] == 0) {
            QLineEdit* e = field(row.ids[0]);
            LabelField(label, e);
            values->addWidget(e, r, 1, 1, 3);
        } else {
            for (int c = 0; c < 3; ++c) {
                QLineEdit* e = field(row.ids[c]);
                // The three fields share one label: the first becomes its buddy and the others
                // only take its name.
                LabelField(label, e);
                values->addWidget(e, r, 1 + c);
            }
        }
        ++r;
    }
    top->addLayout(values, 1);

    auto* right = new QVBoxLayout;
    auto* label = new QLabel(ToQ("Datei-Position:"), this);
    AddCtrl(label, DetailIds::kPositionLabel);
    positionEdit_ = new U32Edit(this, DetailIds::kPosition);
    positionEdit_->M().Flags |= NotifyOnEdit;
    label->setBuddy(positionEdit_);
    right->addWidget(label);
    right->addWidget(positionEdit_);
    right->addStretch();
    right->addLayout(AddButtonRow({{CM_HELPBUTTON, "Hilfe"}, {IDCANCEL, "Schließen"}}));
    top->addLayout(right);
    main->addLayout(top);

    auto* steps = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    // The index of a label is also its id in the group, its offset from kFirstStep and the
    // argument of ChooseStep. The first six choose a format, the last four only a step, so the
    // order must not change.
    const char* labels[10] = {"(1)", "(2)", "(4)", "(4)", "(8)", "(10)", "64", "256", "1024", "64K"};
    for (int i = 0; i < 10; ++i) {
        auto* b = new QPushButton(ToQ(labels[i]), this);
        b->setCheckable(true);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then press a step
        // button.
        b->setAutoDefault(false);
        SetCtrlId(b, DetailIds::kFirstStep + i);
        group->addButton(b, i);
        steps->addWidget(b);
    }
    // idClicked comes from clicks and not from setChecked, so the setChecked calls in ChooseStep
    // and SetupWindow do not lead back here.
    QObject::connect(group, &QButtonGroup::idClicked, this, [this](int i) { ChooseStep(i); });
    main->addLayout(steps);

    dump_ = new QPlainTextEdit(this);
    dump_->setReadOnly(true);
    dump_->setLineWrapMode(QPlainTextEdit::NoWrap);
    dump_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The tab distance is in pixels, so it is worked out from the font set just before: 7 pixels a
    // character give 56.
    dump_->setTabStopDistance(QFontMetricsF(dump_->font()).horizontalAdvance(QLatin1Char(' ')) * 8);
    AddCtrl(dump_, DetailIds::kDump);
    main->addWidget(dump_, 1);
    resize(620, 420);
}

FileDetailDialog::~FileDetailDialog() = default;

void FileDetailDialog::SetupWindow()
{
    HDialog::SetupWindow();
    format_ = DetailByte;
    step_ = 1;
    if (auto* b = FindCtrlAs<QPushButton>(this, DetailIds::kFirstStep))
        b->setChecked(true);
    Reset();
}

// Run at setup and after a new file is taken. Only the position goes back to 0; format and step
// stay, so a dropped file appears in the format chosen before.
void FileDetailDialog::Reset()
{
    position_ = 0;
    nameText_->setText(ToQ(LengthText(name_, length_)));
    // The last valid position is one below the length: 1000 bytes allow 0 to 999. It is capped at
    // 32 bits, and an empty file gives 0 instead of -1.
    const uint32_t last = length_ > 0 ? static_cast<uint32_t>(std::min<int64_t>(length_ - 1, UINT32_MAX)) : 0;
    // The edit gets the address of position_, so its Store() in PositionChanged changes the value
    // that DrawDump reads.
    positionEdit_->SetVarRange(&position_, 0, last);
    positionEdit_->SetStep(step_);
    DrawDump();
}

void FileDetailDialog::ChooseStep(int index)
{
    if (index < 0 || index > 9)
        return;
    // Indices 6 to 9 leave the format alone: index 7 after index 1 keeps format 1 and changes only
    // the step. The format is set first because DetailStep takes it as an argument.
    if (index <= 5)
        format_ = index;
    step_ = DetailStep(index, format_);
    // The seventh button shows 80 for units of 10 bytes, as 64 is no multiple of 10.
    if (auto* b = FindCtrlAs<QPushButton>(this, DetailIds::kFirstStep + 6))
        b->setText(ToQ(DetailUnit(format_) == 10 ? "80" : "64"));
    if (auto* b = FindCtrlAs<QPushButton>(this, DetailIds::kFirstStep + index))
        b->setChecked(true);
    positionEdit_->SetStep(step_);
    positionEdit_->setFocus();
    DrawDump();
}

void FileDetailDialog::PositionChanged()
{
    // While the input is not valid, the last good position and its dump stay.
    if (!positionEdit_->Validate(false))
        return;
    positionEdit_->Store();
    DrawDump();
}

void FileDetailDialog::HandleCommand(int id, int code, QObject* sender)
{
    if (id == DetailIds::kPosition && code == EN_VALUECHANGED) {
        PositionChanged();
        return;
    }
    HDialog::HandleCommand(id, code, sender);
}

void FileDetailDialog::DrawDump()
{
    const uint32_t rowBytes = DetailRowBytes(format_);
    // Bytes from the position to the end, at most what the visible rows hold: length 100, position
    // 90 and 10 rows of 16 give 10 bytes, not 160. A position past the end gives 0. The sums are
    // done in 64 bits so that large files do not overflow.
    const int64_t left = std::max<int64_t>(0, length_ - int64_t(position_));
    const size_t n = static_cast<size_t>(std::min<int64_t>(left, int64_t(rowBytes) * rows_));
    std::vector<uint8_t> bytes(n);
    const char* error = nullptr;
    if (n > 0 && file_) {
        // A seek that lands anywhere but at the position counts as an unexpected end of file, and
        // nothing is read.
        if (file_->SeekTo(position_) != int64_t(position_))
            error = DataFileErrorText(DFE_UnexpectedEof);
        else
            error = file_->ReadChecked(bytes.data(), static_cast<uint32_t>(n));
    }
    // On an error the dump and the value fields keep what they showed before.
    if (error) {
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
        return;
    }
    dump_->setPlainText(ToQ(DetailRows(bytes.data(), n, position_, format_)));
    const DetailValues v = DetailValuesAt(bytes.data(), n);
    // The table points into the strings of v, so v must live until the loop below is done.
    const std::pair<int, const std::string*> fields[] = {
        {DetailIds::kByteSigned, &v.byteSigned}, {DetailIds::kByteUnsigned, &v.byteUnsigned}, {DetailIds::kByteHex, &v.byteHex},
        {DetailIds::kWordSigned, &v.wordSigned}, {DetailIds::kWordUnsigned, &v.wordUnsigned}, {DetailIds::kWordHex, &v.wordHex},
        {DetailIds::kLongSigned, &v.longSigned}, {DetailIds::kLongUnsigned, &v.longUnsigned}, {DetailIds::kLongHex, &v.longHex},
        {DetailIds::kFloat, &v.floatValue},      {DetailIds::kDouble, &v.doubleValue},       {DetailIds::kLongDouble, &v.longDoubleValue},
    };
    for (const auto& [id, text] : fields)
        if (auto* e = FindCtrlAs<QLineEdit>(this, id))
            e->setText(ToQ(*text));
}

void FileDetailDialog::resizeEvent(QResizeEvent* event)
{
    HDialog::resizeEvent(event);
    // A resize can arrive before the constructor has made the dump.
    if (!dump_)
        return;
    // Counts 12 pixels a row whatever the font: a height of 200 gives 16 rows, and a tiny one
    // still gives 1.
    const int rows = std::max(1, dump_->viewport()->height() / 12);
    // The file is read again only when the number of rows changes, not for each pixel of a resize;
    // before the window is set up only the number is kept.
    if (rows != rows_) {
        rows_ = rows;
        if (IsCreated())
            DrawDump();
    }
}

bool FileDetailDialog::TakeFile(const std::string& path)
{
    // The new file is opened and measured in a local object, so on a failure the dialog goes on
    // showing the current file.
    auto file = std::make_unique<RandomFile>();
    const char* error = file->OpenRead(path.c_str(), 0);
    const int64_t length = error ? -1 : file->Length();
    if (!error && length < 1)
        error = "Datei ist leer";
    if (error) {
        FileErrorBox(this, path.c_str(), error, nullptr, 0);
        return false;
    }
    // This destroys a file taken earlier, to which file_ may still point, so file_ has to be set
    // right after it.
    ownFile_ = std::move(file);
    file_ = ownFile_.get();
    length_ = length;
    name_ = path;
    // Reset reads length_ and name_, so both must be set before.
    Reset();
    return true;
}

void FileDetailDialog::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag is refused while an earlier drop is still being handled.
    if (!dropping_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FileDetailDialog::dropEvent(QDropEvent* event)
{
    if (dropping_)
        return;
    // Only the first of several dropped files is taken; a drop without a file changes nothing.
    const std::string file = FirstDroppedFile(*event);
    if (file.empty())
        return;
    // Set around TakeFile because its error box can let further events in, and a second drop would
    // then replace the file midway.
    dropping_ = true;
    TakeFile(file);
    dropping_ = false;
}

const char* ShowFileDetail(QWidget* parent, RandomFile* file, const char* fileName)
{
    // A null file counts as empty and gives the same text as one without bytes. Null is returned
    // once the dialog has run, so the caller shows a message only for a text.
    const int64_t length = file ? file->Length() : -1;
    if (length < 1)
        return kFileEmptyText;
    FileDetailDialog(parent, file, length, fileName).Execute();
    return nullptr;
}

namespace {

[[maybe_unused]] const bool kListedFileDetail = ListDialog("file_detail_15740", [](QWidget* p) {
    // Without a file and with length 0, DrawDump reads nothing, so the sample needs no file on
    // disk.
    FileDetailDialog d(p, nullptr, 0, "leer.bin");
    d.Execute();
});

} // namespace
