// The file information dialog (see FileInfoDialog.h).
#include "app/FileInfoDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <cctype>

#include "data/AsystDataFile.h"
#include "data/ClipFormat.h"
#include "data/ClipboardTransfer.h"
#include "data/FileListing.h"
#include "data/UnknownFile.h"
#include "data/XdfEntryType.h"
#include "data/XtdClipbdFile.h"
#include "data/XtdDataFile.h"
#include "data/d2DSet.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDefaults.h"
#include "diagram/PlotFile.h"
#include "plot/PreviewDiagram.h"
#include "platform/Controls.h"
#include "platform/DroppedFiles.h"
#include "platform/MessagePayload.h"
#include "platform/Prompts.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagControl.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/LoadFileRequest.h"
#include "shell/PrivateMessages.h"
#include "ui/BinFmtDialog.h"
#include "ui/DialogCatalog.h"
#include "ui/FileComboBox.h"
#include "ui/FileDetailDialog.h"
#include "ui/FileInfoOpener.h"
#include "ui/HListBox.h"
#include "ui/MessageBoxes.h"
#include "ui/RadioGroup.h"

namespace {

using Ids = FileInfoIds;

// Shows what a file holds, as a listing, text, hex dump or curve preview, and copies it or sends
// it on to the parent window. Names from the edit line, the history, the file dialog or a drop end
// in ShowFile(), which detects the format, settles the display with the mode buttons and fills
// either the list or the preview. nameState_ steers the way there: 0 is a name ready to show, 1 a
// dialog started without one, 2 a name already taken. For xdf files the selected row leads through
// directory_ to the stored object, on which preview, copy and load work.
constexpr const char* kFilter =
    "Orvanex Daten (*.xdf)|*.xdf|Fitdateien (*.fmo)|*.fmo|Diagrammdateien (*.dgm)|*.dgm|"
    "Bildbearbeitungsdateien (*.qim)|*.qim|Projektdateien (*.qpr)|*.qpr|"
    "Textformate   (*.txt, *.asc, *.csv)|*.txt;*.asc;*.csv|"
    "Optik-Messungen  (*.trn, *.rfl, *.pds, *.spc)|*.trn;*.rfl;*.pds;*.spc|"
    "Optik-Daten und Referenzen (*.trd, *.ird, *.pdd, *.ord)|*.trd;*.ird;*.pdd;*.ord|"
    "ASYST-Format  (*.dat)|*.dat|Alle Dateien  (*.*)|*.*|";
constexpr const char* kNoGraphicText = "Objekte dieses Typs können nicht grafisch dargestellt werden!";
constexpr const char* kNoCopyText =
    "Objekte dieses Typs können in diesem Umfeld nicht in die Zwischenablage kopiert werden!";

DialogDescr InfoDescr()
{
    DialogDescr d;
    d.resourceId = Ids::kResource;
    d.helpTopic = Ids::kHelpTopic;
    return d;
}

// The nearest window above with a title.
const char* OwnerTitle(QWidget* parent, std::string& title)
{
    // Stops at the first non-empty title. The returned pointer points into the caller's string, so
    // it is valid only as long as that string lives unchanged.
    for (QWidget* w = parent; w && title.empty(); w = w->parentWidget())
        title = FromQ(w->windowTitle());
    return title.empty() ? nullptr : title.c_str();
}

bool CanOpen(const std::string& name)
{
    if (name.empty())
        return false;
    RandomFile f;
    return f.OpenRead(name.c_str(), 0) == nullptr;
}

// Detected kinds as the dialog counts them.
int KindOfDetected(uint16_t detected)
{
    // The bits are tested before the plain values, and 0x80 before 0x40: a detected value of 0xC0
    // counts as text, 0x40 alone as binary. What matches nothing here is binary too, so there is a
    // way to display every file.
    if (detected & 0x80)
        return FileInfoDialog::KindText;
    if (detected & 0x40)
        return FileInfoDialog::KindBinary;
    if (detected == FileInfoDialog::KindXdf || detected == FileInfoDialog::KindAsyst)
        return detected;
    return FileInfoDialog::KindBinary;
}

} // namespace

std::string& FileInfoDialog::LastName()
{
    // One name for all dialogs of the process, handed out by reference so that ShowAfterChoice()
    // can write it. It is lost when the program ends, unlike the history of the combo box.
    static std::string name;
    return name;
}

// The history may be null. A null or empty file name starts nameState_ at 1, where the last name
// of an earlier dialog may be used; a given name starts at 0 and is shown without trying first
// whether it opens. The types in loadable decide whether the load button works at all.
FileInfoDialog::FileInfoDialog(QWidget* parent, const char* fileName, std::unique_ptr<ProfileSection> history,
                               int mode, std::vector<int32_t> loadable)
    : HDialog(parent, InfoDescr()),
      name_(fileName ? fileName : ""),
      nameState_(fileName && *fileName ? 0 : 1),
      mode_(mode),
      loadable_(std::move(loadable))
{
    std::string title;
    setWindowTitle(ToQ(FileInfoCaption(OwnerTitle(parent, title))));
    // Dialogs may live on the stack, as the one in the dialog list below does, and must not delete
    // themselves then. ShowFileInfoDialog() turns the attribute on again for its heap object.
    setAttribute(Qt::WA_DeleteOnClose, false);
    binary_.target = -1;

    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* fileLabel = new QLabel(ToQ("&Datei:"), this);
    top->addWidget(fileLabel);
    combo_ = new FileComboBox(this, Ids::kFileName, 2, std::move(history));
    fileLabel->setBuddy(combo_);
    combo_->setEditable(true);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    top->addWidget(combo_, 1);
    if (AssociatedButton* b = combo_->BrowseButton()) {
        b->setText(ToQ("&. . . ."));
        top->addWidget(b);
    }
    auto* open = static_cast<QPushButton*>(AddButton(Ids::kOpen, ""));
    open->setDefault(true);
    open->setVisible(false);
    main->addLayout(top);
    nameText_ = new QLabel(this);
    AddCtrl(nameText_, Ids::kName);
    formatText_ = new QLabel(this);
    AddCtrl(formatText_, Ids::kFormat);
    auto* facts = new QHBoxLayout;
    facts->addWidget(nameText_, 1);
    facts->addWidget(formatText_);
    main->addLayout(facts);

    auto* body = new QHBoxLayout;
    auto* view = new QVBoxLayout;
    list_ = new HListBox(this, Ids::kList);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setMinimumSize(420, 300);
    view->addWidget(list_, 1);
    preview_ = new DiagControl(this, Ids::kPreview);
    preview_->SetMaxPoints(5000);
    preview_->setMinimumSize(420, 300);
    preview_->setVisible(false);
    view->addWidget(preview_, 1);
    body->addLayout(view, 1);

    auto* side = new QVBoxLayout;
    modes_ = new RadioGroup(this, Ids::kMode, 4, true);
    modes_->setTitle(ToQ("Anzeige"));
    const char* modeTexts[4] = {"&Auto", "&Text", "&binär", "&Grafik"};
    for (int i = 0; i < 4; ++i)
        modes_->Button(i)->setText(ToQ(modeTexts[i]));
    side->addWidget(modes_);
    side->addStretch(1);
    for (auto [id, text] : {std::pair<int, const char*>{Ids::kDetails, "&Details"}, {Ids::kCopy, "&Kopieren"},
                            {Ids::kLoad, "Datei &laden"}, {CM_HELPBUTTON, "&Hilfe"}, {IDCANCEL, "&Schließen"}}) {
        auto* b = static_cast<QPushButton*>(AddButton(id, text));
        // Push buttons in a dialog are auto-default otherwise and would take the Enter key from
        // the hidden open button once they had the focus.
        b->setAutoDefault(false);
        side->addWidget(b);
    }
    body->addLayout(side);
    main->addLayout(body, 1);

    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { Preview(); });
    // A name picked from the history skips the trial opening. When the file is gone, ShowFile()
    // gives false and the entry is dropped from the history instead of moving into it.
    QObject::connect(combo_, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const std::string chosen = FromQ(combo_->itemText(index));
        name_ = chosen;
        nameState_ = 2;
        if (ShowFile(true))
            combo_->AddToHistory(chosen);
        else
            combo_->RemoveFromHistory(chosen);
    });
    // Enter after a typed name shows that file (the default button that
    // would take it is hidden); a name of the history was taken just before.
    QObject::connect(combo_->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (nameState_ != 2 || FromQ(combo_->currentText()) != name_)
            OpenTyped();
    });
    setAcceptDrops(true);
    resize(760, 480);
}

FileInfoDialog::~FileInfoDialog()
{
    // The preview's curves refer to previewSet_, which goes first.
    preview_->DeleteDiagrams();
}

void FileInfoDialog::SetupWindow()
{
    HDialog::SetupWindow();
    modes_->SetValue(ModeAuto, false);
    if (!name_.empty())
        combo_->AddToHistory(name_);
    combo_->setEditText(ToQ(name_));
    // The button's state is settled here for the dialog's whole life; UpdateButtons() changes only
    // its caption.
    EnableCtrl(Ids::kLoad, !loadable_.empty());
    // The first file shows as soon as the dialog runs.
    QMetaObject::invokeMethod(this, [this] { OpenTyped(); }, Qt::QueuedConnection);
}

void FileInfoDialog::Destroy(int code)
{
    // The history is written before the base class takes the dialog down, while the combo box is
    // certain to exist.
    combo_->SaveHistory();
    HDialog::Destroy(code);
}

void FileInfoDialog::HandleCommand(int id, int code, QObject* sender)
{
    switch (id) {
    case Ids::kOpen:
        OpenTyped();
        return;
    case Ids::kFileName:
        if (code == 2)
            Browse();
        return;
    case Ids::kMode:
        ModeChanged();
        return;
    case Ids::kDetails:
        Details();
        return;
    case Ids::kCopy:
        Copy();
        return;
    case Ids::kLoad:
        Load();
        return;
    default:
        HDialog::HandleCommand(id, code, sender);
    }
}

// A name from the constructor (state 0) is taken as it is, even if the edit line has changed or
// the file is missing; ShowFile() then lists the error. In the other states the edit line counts
// and must open. A success passes through state 0 to 2, a failure leaves the state alone and leads
// to ShowAfterChoice().
void FileInfoDialog::OpenTyped()
{
    if (nameState_ != 0) {
        name_ = FromQ(combo_->currentText());
        if (CanOpen(name_))
            nameState_ = 0;
    }
    if (nameState_ == 0) {
        combo_->AddToHistory(name_);
        nameState_ = 2;
        ShowFile(true);
        return;
    }
    ShowAfterChoice();
}

// Reached from the browse button. Once a file was shown the state is 2, so this goes straight to
// the file dialog, with the text of the edit line as its proposed name.
void FileInfoDialog::Browse()
{
    name_ = FromQ(combo_->currentText());
    if (nameState_ == 0) {
        combo_->AddToHistory(name_);
        nameState_ = 2;
        ShowFile(true);
        return;
    }
    ShowAfterChoice();
}

// The steps after the typed name could not be shown: the last name of any
// file information, else the file dialog.
void FileInfoDialog::ShowAfterChoice()
{
    displayKind_ = KindNone;
    bool chosen = false;
    // Only a dialog started without a name tries the typed text, or the last name if nothing was
    // typed, before asking. In state 2 the question always comes, or the browse button would just
    // show the same file again.
    if (nameState_ == 1) {
        std::string typed = FromQ(combo_->currentText());
        if (typed.empty())
            typed = LastName();
        if (CanOpen(typed)) {
            name_ = typed;
            chosen = true;
        }
    }
    if (!chosen) {
        FileQuestion q;
        q.caption = "Datei für Info auswählen";
        q.filter = kFilter;
        // Picks the entry of kFilter by position, so its pairs of label and pattern cannot be
        // reordered without looking at the callers' mode values.
        q.filterIndex = mode_;
        q.defaultExt = "xdf";
        q.fileName = name_;
        q.flags = 0x1004;
        QWidget* owner = parentWidget() ? parentWidget() : this;
        const FileAnswer answer = AppPrompts().OpenFiles(owner, q);
        // A cancelled question leaves nameState_, the history and the lines of the list as they
        // were.
        if (answer.files.empty())
            return;
        name_ = answer.files.front();
    }
    // Has to be tested before the state becomes 2. Dialogs opened for a particular file leave the
    // shared name untouched.
    if (nameState_ == 1)
        LastName() = name_;
    combo_->AddToHistory(name_);
    combo_->setEditText(ToQ(name_));
    nameState_ = 2;
    ShowFile(true);
}

// An xdf file without its kind word only has its kind noted; the label waits for the call that
// brings the word. Kinds other than xdf, ASYST and text are stored as binary, so fileKind_ holds
// one of four values after any call.
void FileInfoDialog::SetFormat(int kind, long kindWord, bool withWord)
{
    if (kind == KindXdf && !withWord) {
        fileKind_ = kind;
        return;
    }
    if (kind != KindXdf && kind != KindAsyst && kind != KindText)
        kind = KindBinary;
    formatText_->setText(ToQ(FileFormatText(kind, kindWord)));
    fileKind_ = kind;
}

// With newFile the format is detected anew; without it the known file is drawn again after a
// change of mode. False means only that the file did not open. A listing that fails later still
// gives true, so the name stays in the history while the error stands in the list.
bool FileInfoDialog::ShowFile(bool newFile)
{
    RandomFile file;
    std::string error;
    if (const char* failure = file.OpenRead(name_.c_str(), 0)) {
        list_->clear();
        nameText_->clear();
        ListError(failure);
        UpdateButtons();
        return false;
    }
    if (newFile) {
        nameText_->setText(ToQ(name_));
        // Read before SetFormat() overwrites fileKind_, since the test below compares the old kind
        // with the new one.
        const int previous = fileKind_;
        UnknownFile sniffer;
        const uint16_t detected = sniffer.DetectKind(file.Handle(), name_.c_str());
        const int kind = KindOfDetected(detected);
        SetFormat(kind, long(sniffer.ExtraInfo()), kind == KindXdf);
        // An image or video shows as binary data, named by its format.
        if (kind == KindBinary && detected != FileKindUnknown)
            formatText_->setText(ToQ(FileFormatText(detected, 0)));
        // A display mode chosen by hand survives only between files of the same kind other than
        // xdf. From one text file to the next the hex dump stays; from text to ASYST, or from one
        // xdf file to another, the buttons go back to automatic. With mode_ equal to ModeAuto this
        // reset does not take place.
        if (mode_ != ModeAuto && modes_->GetValue() != ModeAuto &&
            (kind != previous || (kind == KindXdf && previous == KindXdf)))
            modes_->SetValue(ModeAuto, false);
    }
    const int mode = modes_->GetValue();
    // Raw data has no shape of its own, so the user describes the elements first; the answer stays
    // in binary_ and is offered again next time. Cancelling falls back to automatic, which is why
    // the button value is read again for the switch below.
    if (mode == ModeGraphic && fileKind_ != KindXdf) {
        if (BinFmtDialog(this, binary_, &file, name_.c_str()).Execute() != IDOK)
            modes_->SetValue(ModeAuto, false);
    }
    switch (modes_->GetValue()) {
    case ModeText: displayKind_ = KindText; break;
    case ModeBinary: displayKind_ = KindBinary; break;
    case ModeGraphic: displayKind_ = KindPreview; break;
    default: displayKind_ = fileKind_; break;
    }
    // The object is taken from the row selected in the present listing, so this has to return
    // before the list is cleared.
    if (displayKind_ == KindPreview && fileKind_ == KindXdf && !newFile) {
        PreviewXdfObject();
        UpdateButtons();
        return true;
    }
    list_->clear();
    ShowPreview(displayKind_ == KindPreview);
    std::vector<std::string> lines;
    std::string bytes;
    bool more = false;
    bool ok = true;
    switch (displayKind_) {
    case KindAsyst:
        ok = AsystListing(name_.c_str(), lines, error);
        break;
    case KindText:
        ok = ReadFilePrefix(name_.c_str(), kTextListingBytes, bytes, more, error);
        if (ok)
            lines = TextListing(bytes, more);
        break;
    case KindXdf: {
        long kindWord = 0;
        ok = XdfListing(name_.c_str(), lines, firstObject_, kindWord, error);
        if (ok && newFile)
            SetFormat(KindXdf, kindWord, true);
        // Position n gives the directory index of the n-th listed object, with free entries left
        // out. With entries 0 and 2 in use and 1 free it becomes {0, 2}, and the second object
        // line leads to index 2. It must leave out just what the listing leaves out, or rows and
        // objects drift apart.
        directory_.clear();
        XtdDataFile xdf;
        if (ok && xdf.Open(name_.c_str(), 0) == nullptr)
            for (uint32_t k = 0; k <= xdf.LastEntry(); ++k)
                if (xdf.GetEntry(k).type != XdfFree)
                    directory_.push_back(int32_t(k));
        break;
    }
    case KindPreview:
        ok = ReadBinaryPreview(file);
        if (!ok)
            error = "Datei ist leer";
        break;
    default:
        ok = ReadFilePrefix(name_.c_str(), kHexDumpBytes, bytes, more, error);
        if (ok)
            lines = HexDumpListing(bytes, more);
        break;
    }
    FillList(lines);
    if (displayKind_ == KindPreview && ok) {
        Arry* arrays[3] = {nullptr, nullptr, nullptr};
        if (!previewArray_.IsEmpty()) {
            // The preview gets its own copy, converted to double, because PreviewArrays() takes
            // the arrays over. previewArray_ stays filled, so a later double click can draw it
            // without reading the file.
            arrays[1] = new Arry;
            arrays[1]->InitCopy(previewArray_, ArryElemType::Double, 0);
        }
        PreviewArrays(arrays, name_);
    }
    if (!ok)
        ListError(error.c_str());
    UpdateButtons();
    return true;
}

void FileInfoDialog::FillList(const std::vector<std::string>& lines)
{
    // Long listings are filled with painting switched off: 15 lines are still added with updates
    // on, 16 or more without.
    list_->setUpdatesEnabled(lines.size() < 16);
    for (const std::string& line : lines)
        list_->addItem(ToQ(line));
    list_->setUpdatesEnabled(true);
}

void FileInfoDialog::ListError(const char* text)
{
    list_->addItem(ToQ(name_));
    list_->addItem(ToQ("Fehler :"));
    list_->addItem(ToQ(text ? text : ""));
}

// List and preview share one place and exactly one of them is shown. Hiding the list keeps its
// lines and its selected row, on which ModeChanged() relies.
void FileInfoDialog::ShowPreview(bool show)
{
    graphicShown_ = show;
    preview_->setVisible(show);
    list_->setVisible(!show);
}

std::vector<std::string> FileInfoDialog::Lines() const
{
    std::vector<std::string> lines;
    for (int i = 0; i < list_->count(); ++i)
        lines.push_back(FromQ(list_->item(i)->text()));
    return lines;
}

bool FileInfoDialog::ReadBinaryPreview(RandomFile& file)
{
    if (file.Length() < 1)
        return false;
    RandomImport reader;
    if (reader.Attach(file.Handle()) != nullptr)
        return false;
    // The reader works on the caller's open handle and is detached again whether the import
    // succeeded or not. The array lands in previewArray_, replacing what an earlier import left
    // there.
    const char* error = reader.ImportSpec(previewArray_, binary_.elements);
    (void)reader.Detach();
    return error == nullptr;
}

// Takes over all three arrays, whichever way it ends: the values in arrays[1], their x values in
// arrays[0], a possible third in arrays[2]. Without values they are deleted and the preview stays
// empty. The old diagrams go first, since their curves refer to the set that is refilled below.
void FileInfoDialog::PreviewArrays(Arry* arrays[3], const std::string& title)
{
    preview_->DeleteDiagrams();
    if (!arrays[1] || arrays[1]->IsEmpty()) {
        for (int i = 0; i < 3; ++i)
            delete arrays[i];
        preview_->update();
        return;
    }
    // A plain row of numbers gets its positions as x values: three elements are drawn over 0, 1
    // and 2. Values of another rank go on without an x array.
    if (!arrays[0] && arrays[1]->Rank() == 1) {
        const uint32_t n = arrays[1]->GetDimSize(0);
        arrays[0] = new Arry;
        arrays[0]->Init1D(ArryElemType::Double, n);
        for (uint32_t i = 0; i < n; ++i) {
            const double v = double(i);
            std::memcpy(arrays[0]->Elem1D(i), &v, sizeof v);
        }
    }
    // The diagram's curve refers to the set's arrays, which live as long as
    // the preview shows them.
    previewSet_.ClearArrays();
    previewSet_.TakeArrays(arrays);
    previewSet_.twoD = previewSet_.Z.IsEmpty() ? 1 : 0;
    MakePreviewDiagram(*preview_, previewSet_, nullptr, title.c_str());
    preview_->update();
}

int FileInfoDialog::SelectedObject() const
{
    // A header row, or no row at all (-1), counts as the first object: with firstObject_ 4, row 6
    // gives object 2, while rows 1 and -1 give 0. The graphic mode thus has something to show
    // without a selection.
    return std::max(0, list_->currentRow() - firstObject_);
}

int32_t FileInfoDialog::DirectoryIndexOf(int object) const
{
    return object >= 0 && size_t(object) < directory_.size() ? directory_[size_t(object)] : -1;
}

// The type of the selected xdf line when it names an object ("(ID = n)").
uint16_t FileInfoDialog::SelectedType(int32_t* directoryIndex) const
{
    const int row = list_->currentRow();
    if (row < firstObject_ || fileKind_ != KindXdf)
        return 0;
    const std::string text = FromQ(list_->item(row)->text());
    const size_t at = text.find("(ID = ");
    if (at == std::string::npos)
        return 0;
    size_t end = at + 6;
    uint32_t type = 0;
    // The bound on type ends the loop before the number can overflow. "(ID = 14)" gives 14; a
    // missing digit, a missing bracket or a value from 65536 up makes the line count as no object.
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && type < 0x10000)
        type = type * 10 + uint32_t(text[end++] - '0');
    if (end == at + 6 || end >= text.size() || text[end] != ')' || type >= 0x10000)
        return 0;
    if (directoryIndex)
        *directoryIndex = DirectoryIndexOf(row - firstObject_);
    return static_cast<uint16_t>(type);
}

bool FileInfoDialog::IsLoadable(uint16_t type) const
{
    // Type 0 stands for "no object" and is refused even if a caller's list should hold it.
    return type != 0 && std::find(loadable_.begin(), loadable_.end(), int32_t(type)) != loadable_.end();
}

// Draws the selected object of an xdf file. The file is opened afresh, and the readers want the
// ordinal for the type rather than the directory index. Failing to open, or an index of -1, leaves
// type 0 and ends in the default case. On an error the view stays as it was and a message box
// tells why.
void FileInfoDialog::PreviewXdfObject()
{
    const int object = SelectedObject();
    const int32_t index = DirectoryIndexOf(object);
    XtdDataFile file;
    const char* error = file.Open(name_.c_str(), 0);
    const uint16_t type = error || index < 0 ? 0 : file.GetEntryType(uint32_t(index));
    const int32_t ordinal = type ? file.GetOrdinal(index, type) : -1;
    preview_->DeleteDiagrams();
    // Reading a plot writes into this same page, so the white paper is set again before each
    // object.
    preview_->Window().Page().Settings().paperColor = 0xFFFFFF;
    std::string title;
    switch (type) {
    case XdfArray:
    case XdfDataSet:
    case XdfStoreSet: {
        Arry* arrays[3] = {nullptr, nullptr, nullptr};
        error = ReadDataObject(file, ordinal, type, arrays, &title);
        if (!error)
            PreviewArrays(arrays, title);
        break;
    }
    case XdfCurve: {
        auto curve = std::make_unique<Curve>();
        error = ReadCurve(file, ordinal, *curve, &title, false, false);
        if (!error) {
            // The dimension stored with the curve picks the diagram type: 3 gives a 3D diagram,
            // any other value a 2D one. The axes are fitted last, when the curve is in place.
            Diagram* d = NewDiagramFromProfile(curve->form.dimension == 3 ? DT_3D : DT_2D, ND_Standard, nullptr);
            d->AppendCurve(curve.release());
            preview_->AddDiagram(d, true, title.c_str(), 1);
            d->FitAllAxes(true);
        }
        break;
    }
    case XdfDiagram:
        error = preview_->LoadDiagrams(file, ordinal, 1);
        break;
    case XdfAxis: {
        Diagram* d = NewDiagramFromProfile(DT_2D, ND_Standard, nullptr);
        auto axis = std::make_unique<Axis>(d);
        error = ReadAxis(file, ordinal, *axis, nullptr);
        if (error) {
            delete d;
            break;
        }
        // An axis needs an owner before its diagram type can be read, so a 2D diagram stands in at
        // first. If the type turns out different, that diagram is replaced and the axis must be
        // pointed at the new one.
        if (axis->placement.diagType != DT_2D) {
            delete d;
            d = NewDiagramFromProfile(axis->placement.diagType, ND_Standard, nullptr);
            axis->owner = d;
        }
        // Copied out first because the axis is moved away in the very next call, whose arguments
        // have no fixed order of evaluation. Slot 5 is put at 5 % 3 = 2 and 5 / 3 = 1.
        const int slot = axis->placement.axisIndex;
        d->PutAxis(slot % 3, slot / 3, std::move(axis));
        preview_->AddDiagram(d, true, nullptr, 1);
        break;
    }
    case XdfPlot: {
        PlotPageCounts counts;
        error = ReadPage(file, ordinal, preview_->Window().Page(), counts);
        if (preview_->Window().Page().Settings().paperColor == uint32_t(-5))
            preview_->Window().Page().Settings().paperColor = 0xFFFFFF;
        if (!error)
            error = preview_->LoadDiagrams(file, counts.first, counts.diagrams);
        break;
    }
    default:
        // Readable, but nothing to draw: the buttons and the view return to the listing before the
        // message appears.
        if (!error) {
            modes_->SetValue(ModeAuto, false);
            ShowPreview(false);
            displayKind_ = fileKind_;
            FileErrorBox(this, name_.c_str(), kNoGraphicText, nullptr, 0);
            return;
        }
        break;
    }
    if (error) {
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
        return;
    }
    ShowPreview(true);
    // A double click arrives here with another mode set, so the button is brought in line with the
    // view.
    modes_->SetValue(ModeGraphic, false);
    displayKind_ = KindPreview;
    preview_->update();
}

// The double click on a row. Outside xdf files it draws the array of the last binary import and
// does nothing if there was none.
void FileInfoDialog::Preview()
{
    if (fileKind_ == KindXdf) {
        PreviewXdfObject();
        return;
    }
    if (previewArray_.IsEmpty())
        return;
    Arry* arrays[3] = {nullptr, new Arry, nullptr};
    arrays[1]->InitCopy(previewArray_, ArryElemType::Double, 0);
    PreviewArrays(arrays, name_);
    ShowPreview(true);
    modes_->SetValue(ModeGraphic, false);
    displayKind_ = KindPreview;
}

void FileInfoDialog::ModeChanged()
{
    // Going back from an object's graphic needs no reading: the hidden list reappears with the
    // same row selected, so the next object can be picked from there. Other changes draw the file
    // again.
    if (graphicShown_ && fileKind_ == KindXdf && modes_->GetValue() == ModeAuto) {
        displayKind_ = KindXdf;
        ShowPreview(false);
        UpdateButtons();
        return;
    }
    ShowFile(false);
}

// Runs after each change of row, file or view. It also stores objectLoadable_, which Copy() and
// Load() go by, so a new way of changing the selection has to end here as well.
void FileInfoDialog::UpdateButtons()
{
    int32_t index = -1;
    const uint16_t type = SelectedType(&index);
    const bool copyable = type != 0 && EntryTypeClipFormat(type) != -1;
    objectLoadable_ = IsLoadable(type);
    bool copy = true;
    if (fileKind_ == KindXdf)
        copy = copyable || (displayKind_ == KindText && list_->currentRow() >= 0);
    EnableCtrl(Ids::kCopy, copy);
    if (auto* load = FindCtrlAs<QPushButton>(this, Ids::kLoad))
        load->setText(ToQ(objectLoadable_ ? "Objekt &laden" : "Datei &laden"));
}

void FileInfoDialog::Copy()
{
    QtClipboardPort port(this);
    if (fileKind_ == KindXdf) {
        int32_t index = -1;
        const uint16_t type = SelectedType(&index);
        if (type == 0 || index < 0)
            return;
        const char* error = CopyRecordToClipboard(port, name_.c_str(), index);
        if (!error)
            return;
        // When the record cannot be copied directly, the parent is asked with code 2 to do it by
        // loading the object; an answer of 1 means it did. Only if that fails too is the error
        // shown.
        if (objectLoadable_) {
            LoadFileRequest request;
            request.kind = KindXdf;
            request.index = DirectoryIndexOf(SelectedObject());
            request.fileName = name_;
            if (parentWidget() &&
                SendPayloadTo(parentWidget(), UM_LOADFILE, 2, std::as_const(request)) == 1)
                return;
        } else {
            error = kNoCopyText;
        }
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
        return;
    }
    if (displayKind_ == KindText && list_->currentRow() >= 0) {
        std::string line = FromQ(list_->currentItem()->text());
        // Drops the part up to the first colon and one blank after it: "12: a: b" is copied as "a:
        // b", and a line ending in its colon as an empty text. Lines without a colon are copied
        // whole.
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            line.erase(0, colon + 1 + (colon + 1 < line.size() && line[colon + 1] == ' ' ? 1 : 0));
        port.SetText(line);
        return;
    }
    RandomFile file;
    if (const char* error = file.OpenRead(name_.c_str(), 0)) {
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
        return;
    }
    if (file.Length() < 1) {
        FileErrorBox(this, name_.c_str(), "Datei ist leer", nullptr, 0);
        return;
    }
    // The remaining files are copied as numbers, so the element layout is asked for first. The
    // import also fills previewArray_, which a later double click then draws.
    if (BinFmtDialog(this, binary_, &file, name_.c_str()).Execute() != IDOK)
        return;
    if (!ReadBinaryPreview(file) || previewArray_.IsEmpty())
        return;
    XtdClipbdFile clip;
    const char* error = clip.WriteArray(previewArray_, 0, 0);
    if (!error)
        error = clip.PutOnClipboard(port, nullptr, ClipArray);
    if (error)
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
}

void FileInfoDialog::Load()
{
    if (loadable_.empty() || !parentWidget())
        return;
    LoadFileRequest request;
    request.fileName = name_;
    if (objectLoadable_) {
        // The receivers read the object by its place in the file's
        // directory, which differs from its line once a freed entry was
        // left out of the listing.
        request.kind = KindXdf;
        request.index = DirectoryIndexOf(SelectedObject());
        SendPayloadTo(parentWidget(), UM_LOADFILE, 0, std::as_const(request));
        return;
    }
    request.kind = displayKind_;
    request.index = -1;
    // Row 5 is sent as 4, row 0 as -1; with no selection -2 is raised to -1, the same value other
    // kinds send.
    if (displayKind_ == KindText)
        request.index = std::max(-1, list_->currentRow() - 1);
    SendPayloadTo(parentWidget(), UM_LOADFILE, 1, std::as_const(request));
}

void FileInfoDialog::Details()
{
    RandomFile file;
    const char* error = file.OpenRead(name_.c_str(), 0);
    if (!error)
        error = ShowFileDetail(this, &file, name_.c_str());
    if (error)
        FileErrorBox(this, name_.c_str(), error, nullptr, 0);
}

void FileInfoDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dropping_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FileInfoDialog::dropEvent(QDropEvent* event)
{
    if (dropping_)
        return;
    const std::string file = FirstDroppedFile(*event);
    if (file.empty())
        return;
    // ShowFile() may run the format dialog, whose event loop would let a second drop in and change
    // name_ halfway. The flag holds such drops off until this one is done.
    dropping_ = true;
    name_ = file;
    nameState_ = 2;
    if (ShowFile(true)) {
        combo_->AddToHistory(name_);
        combo_->setEditText(ToQ(name_));
    }
    dropping_ = false;
}

// The dialog is modeless and deletes itself when closed, so the returned pointer is valid only
// until then. Without a section name there is no stored history, and an empty file name is passed
// as null.
FileInfoDialog* ShowFileInfoDialog(const FileInfoRequest& request)
{
    std::unique_ptr<ProfileSection> history;
    if (!request.section.empty()) {
        history = std::make_unique<ProfileSection>(GetProductKey(), request.section.c_str(), true);
        history->SetListFormat("InfoFName%d");
    }
    auto* d = new FileInfoDialog(request.owner, request.fileName.empty() ? nullptr : request.fileName.c_str(),
                                 std::move(history), request.mode, request.loadableTypes);
    d->setAttribute(Qt::WA_DeleteOnClose, true);
    d->ShowModeless();
    return d;
}

namespace {

// Only the initialisation matters: it enters the dialog in the list at program start. The dialog
// sits on the stack and runs modally, with no file, no history and three loadable types.
[[maybe_unused]] const bool kListedFileInfo = ListDialog("file_info_15770", [](QWidget* p) {
    FileInfoDialog d(p, nullptr, nullptr, 1, {14, 13, 29});
    d.Execute();
});

} // namespace
