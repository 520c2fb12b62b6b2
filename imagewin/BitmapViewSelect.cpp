// The image window's choice of images: the file dialogs of "Bilder
// auswählen" and "Weitere Bilder auswählen", opening one file, "Liste
// verwenden", the list's text file, and files dropped on the window with
// the drop dialogs "Bilder laden:" and "Bild laden:".
#include "imagewin/BitmapView.h"
#include "imagewin/DialogMemory.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>

#include "imagedoc/ListFileImport.h"
#include "imagedoc/MasterFiles.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "shell/PrivateMessages.h"
#include "stack/ImageList.h"
#include "ui/AutoDialog.h"
#include "ui/DialogCatalog.h"

#include <vector>

namespace {

// Labels and patterns alternate between the bars, and the patterns of one entry are separated by
// semicolons. ChooseImageFiles and OpenImagePath share this filter, so a type added here is
// offered by both.
const char kOpenFilter[] =
    "Bilddateien (*.bmp, *.png, *.jpg, *.tif, *.fits, *.mlv, *.avi)|*.bmp;*.png;*.jpg;*.jpeg;*.tif;*.fits;*.fit;"
    "*.fts;*.mlv;*.avi|RAW Formate (*.CR2, *.CR3, *.NEF, *.ARW, *.DNG, *.ORF)|*.cr2;*.cr3;*.nef;*.arw;*.dng;*.orf|"
    "Bilder in Datenfeldern (*.qim, *.xdf)|*.qim;*.xdf|Alle Dateien (*.*)|*.*|";
const char kListFilter[] = "Textdateien (*.txt)|*.txt|Alle Dateien (*.*)|*.*|";
// The answers count upwards from 19262 and the two check boxes are 19272 and 19273, so the seven
// answers for a single file (up to 19268) stay clear of the check boxes.
constexpr int kFirstDropAnswer = 19262;
constexpr int kDropChecks = 19272;

// Cuts at the last slash: "/a/b.fits" gives "/a", and a bare "b.fits" gives an empty string.
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The list reader's questions as message boxes.
class ListFileBoxes : public ImageListFileQuestions {
public:
    // The owner is only borrowed as parent of the boxes. Instances live on the stack for the
    // length of one import.
    explicit ListFileBoxes(QWidget* owner) : owner_(owner) {}
    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        // Only an explicit Yes counts; any other way of leaving the box is taken as no.
        return AppPrompts().MessageBox(owner_, text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    void Notify(const std::string& text, const std::string& caption) override
    {
        AppPrompts().MessageBox(owner_, text, caption, MB_OK | MB_ICONWARNING);
    }

private:
    QWidget* owner_;
};

// The question what dropped image files become (dialog 19260, one file
// 19261): the answer, or DropCancel.
int AskDropDialog(QWidget* parent, bool oneItem, unsigned enableMask, DropOptions& options)
{
    AutoOptions o;
    o.firstAnswer = kFirstDropAnswer;
    o.checkId = kDropChecks;
    // The answers end where the single file's master buttons begin.
    o.radioId = oneItem ? kFirstDropAnswer + 7 : kFirstDropAnswer + 4;
    // Two check boxes, one bit each: bit 0 is settingsAfterFirst, bit 1 overwriteWithoutSaving.
    // With only the second one set, bits starts as 2. The same bits are read back after the
    // dialog.
    o.checkMask = 3;
    o.bits = (options.settingsAfterFirst ? 1 : 0) | (options.overwriteWithoutSaving ? 2 : 0);
    o.checkEnable = static_cast<int>(enableMask);
    std::vector<AutoText> texts = {
        {oneItem ? "Bild laden:" : "Bilder laden:", 0},
        {oneItem ? "Als &Light-Frame laden" : "Als &Light-Frames laden", kFirstDropAnswer},
        {"Zu Light-Frames &hinzufügen", kFirstDropAnswer + 1},
        {oneItem ? "Als &Dark laden und Master-Dark (bzw. -Bias) berechnen / ergänzen"
                 : "Als &Darks laden und Master-Dark (bzw. -Bias) berechnen / ergänzen",
         kFirstDropAnswer + 2},
        {oneItem ? "Als &Flat laden und Master-Flat berechnen / ergänzen"
                 : "Als &Flats laden und Master-Flat berechnen / ergänzen",
         kFirstDropAnswer + 3},
        {"&Einstellungen bearbeiten wenn erstes Bild", kDropChecks},
        {"Aktuelle Bilderliste &überschreiben ohne zu sichern", kDropChecks + 1},
    };
    // These answers take the ids 19266 to 19268. That is why radioId is 19269 for one file but
    // 19266 for several: it is one past the last answer in use and must move if an answer is
    // added.
    if (oneItem) {
        texts.push_back({"Als &Master-Dark laden", kFirstDropAnswer + 4});
        texts.push_back({"Als Master-&Bias laden", kFirstDropAnswer + 5});
        texts.push_back({"Als M&aster-Flat laden", kFirstDropAnswer + 6});
    }
    // AutoDialog gets a bare pointer without a count, so the null entry must stay last. Further
    // texts have to be pushed before it, and before data() is taken, because growth can move the
    // storage.
    texts.push_back({nullptr, 0});
    DialogDescr descr;
    descr.helpTopic = 7670;
    descr.resourceId = oneItem ? 19261 : 19260;
    AutoDialog dialog(parent, descr, o, texts.data());
    dialog.Execute();
    // On cancel the function leaves before the check boxes are copied back, so the caller's
    // options keep their former values.
    if (o.result == 0)
        return DropCancel;
    options.settingsAfterFirst = (o.bits & 1) != 0;
    options.overwriteWithoutSaving = (o.bits & 2) != 0;
    return o.result;
}

// The initialiser runs for its side effect, listing both dialogs; the constant itself is not read.
// Each callback works on its own DropOptions, so opening a dialog from the catalogue leaves the
// remembered drop choices alone.
[[maybe_unused]] const bool kListedBitmapViewSelect = ListDialog("drop_files_19260", [](QWidget* parent) {
    DropOptions options;
    AskDropDialog(parent, false, 3, options);
}) && ListDialog("drop_file_19261", [](QWidget* parent) {
    DropOptions options;
    AskDropDialog(parent, true, 3, options);
});

// The window's services for a drop.
class ViewDropHost : public DropHost {
public:
    // Keeps a plain reference, so the host must not outlive the view. HandleDrop creates it on the
    // stack for one drop.
    explicit ViewDropHost(BitmapView& view) : view_(view) {}

    int AskDropAction(bool oneItem, unsigned enableMask, DropOptions& options) override
    {
        return AskDropDialog(&view_, oneItem, enableMask, options);
    }
    void RunCommandFile(const std::string& path) override
    {
        view_.setFocus();
        // Posted with its own copy of the name: the drop ends before the file runs.
        PostTextMessageTo(view_.Client(), UM_RUNCMDFILE, 0, path.c_str());
    }
    bool BuildMasterFromFiles(int, const std::vector<std::string>&, bool, bool) override
    {
        // Masters from frames come with the master commands.
        return false;
    }
    bool LoadMasterFile(int kind, const std::string& path) override
    {
        return MasterFiles(view_.Document()).Load(kind, path.c_str(), true);
    }
    int OpenImagePath(const std::string& path) override { return view_.OpenImagePath(path); }
    bool AskSaveBeforeListChange() override { return view_.AskSaveBeforeListChange(); }
    // StateRequest(-1) only asks for the modified state, while ClearModified passes 0 to reset it.
    // A view without a frame counts as unmodified.
    bool IsModified() const override { return view_.Frame() && view_.Frame()->StateRequest(-1); }
    void ClearModified() override
    {
        if (view_.Frame())
            view_.Frame()->StateRequest(0);
    }
    bool ReducedMenus() const override { return view_.Frame() && view_.Frame()->MenuType() == 1; }
    void OpenSettings() override
    {
        // The settings dialog is reached through its command; it is for an
        // image shown, so none opens when the dropped files failed.
        if (!view_.Document().IsEmpty())
            view_.HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    }
    void ShowError(const std::string& text) override
    {
        AppPrompts().MessageBox(&view_, text, "Fehler:", MB_OK | MB_ICONERROR);
    }
    int AskYesNoCancel(const std::string& text, const std::string& caption) override
    {
        // Translates the box's answer to the numbers of the DropHost interface: yes 1, no 0, and
        // everything else, including a closed box, -1 for cancel.
        switch (AppPrompts().MessageBox(&view_, text, caption, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: return 1;
        case IDNO: return 0;
        default: return -1;
        }
    }

private:
    BitmapView& view_;
};

} // namespace


// Returns true when the caller may replace the list. Nothing is asked for a list of at most one
// image, without a frame, or when nothing is modified. After Yes the result of SaveProcessing
// decides, No goes on without saving, and Cancel returns false.
bool BitmapView::AskSaveBeforeListChange()
{
    if (doc_.List().Count() <= 1 || !frame_ || !frame_->StateRequest(-1))
        return true;
    const int answer = AppPrompts().MessageBox(
        this, "Soll die aktuelle Bildbearbeitung vor dem Überschreiben der Bilderliste gespeichert werden?",
        FromQ(frame_->windowTitle()), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES)
        return frame_->SaveProcessing();
    return answer == IDNO;
}

// Returns an empty vector when the question is cancelled. It starts in recentDir but does not
// change it; remembering the new folder is left to the caller.
std::vector<std::string> BitmapView::ChooseImageFiles(const char* title)
{
    FileQuestion q;
    q.caption = title;
    q.filter = kOpenFilter;
    q.folder = settings_.recentDir;
    q.flags = OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    return AppPrompts().OpenFiles(this, q).files;
}

// Sends the command without testing for an empty document, so callers do so only after an image
// was opened successfully.
void BitmapView::OpenSettingsAfterFirstImage()
{
    HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
}

// An empty path asks for one file first, and cancelling that returns -1. A nonzero result of the
// session or list import is passed on. The single image route returns 0 in each case, also when
// the user refuses to replace the list, so 0 does not tell whether an image was opened.
int BitmapView::OpenImagePath(const std::string& path)
{
    std::string name = path;
    if (name.empty()) {
        FileQuestion q;
        q.caption = "Bild öffnen";
        q.filter = kOpenFilter;
        q.folder = settings_.recentDir;
        q.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
        const FileAnswer a = AppPrompts().OpenFiles(this, q);
        if (a.files.empty())
            return -1;
        name = a.files[0];
    }
    ListFileBoxes boxes(this);
    std::string error;
    // The file is tried as a session or list first. Zero means it was neither, and only then does
    // the code below treat it as a single image.
    const int r = ListFileImport(doc_).OpenSessionOrList(name, boxes, error);
    if (r < 0 && !error.empty())
        AppPrompts().MessageBox(this, name + " :\n\n" + error, "Fehler:", MB_OK | MB_ICONERROR);
    // The processing controller is told only if the import recorded this very file as the
    // document's processing file; a positive result alone is not enough.
    if (r > 0 && doc_.Source().processingFileNamed && doc_.Source().processingFile == name)
        controllers_.processing.Loaded(name);
    if (r != 0) {
        UpdateTitle();
        return r;
    }
    if (!AskSaveBeforeListChange())
        return 0;
    // Has to be worked out before the image is opened, because afterwards the document is no
    // longer empty and the test for a first image would fail.
    const bool settings =
        doc_.IsEmpty() && RememberedDialogs().drops.settingsAfterFirst && frame_ && frame_->MenuType() == 1;
    if (ListFileImport(doc_).OpenAsSingleImage(name)) {
        // On this route the folder is remembered only after the image was opened, unlike in
        // CmSelectImages.
        settings_.recentDir = Folder(name);
        SaveSettings(BMPSET_RCNTDIR);
        if (settings)
            OpenSettingsAfterFirstImage();
    }
    UpdateTitle();
    return 0;
}

bool BitmapView::HandleDrop(const DropRequest& drop)
{
    ViewDropHost host(*this);
    // The leading colons select the free function; without them the member of the same name would
    // be found instead.
    const bool handled = ::HandleDrop(doc_, drop, host, RememberedDialogs().drops);
    UpdateTitle();
    return handled;
}

void BitmapView::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry URLs are accepted.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BitmapView::dropEvent(QDropEvent* event)
{
    DropRequest drop;
    // A URL that is not a local file becomes an empty item, so the items keep the number and order
    // of the URLs. canonicalFilePath resolves symbolic links and also yields an empty string for a
    // file that does not exist.
    for (const QUrl& url : event->mimeData()->urls())
        drop.items.push_back(url.isLocalFile() ? FromQ(QFileInfo(url.toLocalFile()).canonicalFilePath()) : "");
    // The keys held when the drop arrived, as the drop reports them.
    const Qt::KeyboardModifiers keys = event->modifiers();
    drop.shift = keys & Qt::ShiftModifier;
    drop.ctrl = keys & Qt::ControlModifier;
    if (QWidget* top = window())
        top->activateWindow();
    // Handling the drop can open dialogs, which process events while they wait. Refusing drops
    // until it is done keeps a second drop from starting inside the first.
    setAcceptDrops(false);
    HandleDrop(drop);
    setAcceptDrops(true);
    event->acceptProposedAction();
}

void BitmapView::CmSelectImages(int, int, QObject*)
{
    // Taken before the list changes, while IsEmpty() still describes the window as the user found
    // it.
    const bool settings =
        doc_.IsEmpty() && RememberedDialogs().drops.settingsAfterFirst && frame_ && frame_->MenuType() == 1;
    if (!AskSaveBeforeListChange())
        return;
    const std::vector<std::string> files = ChooseImageFiles("Bilder auswählen");
    if (files.empty())
        return;
    // A list whose first image cannot be read is not taken: the window
    // keeps what it had (the error has been shown).
    const ImageList before = doc_.List();
    // The description is saved along with the list because both are replaced below, and a failed
    // first image must bring back the two together.
    const std::string description = doc_.CurrentDescription();
    doc_.List().SetFromPaths(files, DropIgnoreFolders);
    doc_.List().Is_Active = true;
    doc_.SetDescription("");
    doc_.SetListMaster(0);
    // ShowMasterImage is called only if the list took at least one path. Both an empty list and an
    // unreadable first image lead to the restore.
    const bool shown = doc_.List().Count() > 0 && doc_.ShowMasterImage(true);
    if (!shown) {
        doc_.List() = before;
        doc_.SetDescription(description);
    }
    // Remembered even when the image could not be shown, so the next file question starts in the
    // folder just visited. files is known to be non-empty here.
    settings_.recentDir = Folder(files[0]);
    SaveSettings(BMPSET_RCNTDIR);
    UpdateTitle();
    if (settings && shown)
        OpenSettingsAfterFirstImage();
}

// Unlike CmSelectImages, this does not restore the former list when an image fails. It returns the
// new number of images, or 0 if the user refuses or cancels. A given directory replaces recentDir
// before the question and stays there even after a cancel.
int BitmapView::SelectImages(const std::string& directory)
{
    if (!AskSaveBeforeListChange())
        return 0;
    if (!directory.empty())
        settings_.recentDir = directory;
    const std::vector<std::string> files = ChooseImageFiles("Bilder auswählen");
    if (files.empty())
        return 0;
    doc_.List().SetFromPaths(files, DropIgnoreFolders);
    doc_.List().Is_Active = true;
    doc_.SetDescription("");
    doc_.ListChanged(ImageDocument::SourceNewList);
    UpdateTitle();
    return doc_.List().Count();
}

// Appends to the present list, so the question about saving before an overwrite is not needed.
void BitmapView::CmAddImages(int, int, QObject*)
{
    const std::vector<std::string> files = ChooseImageFiles("Weitere Bilder auswählen (*.bmp)");
    if (files.empty())
        return;
    doc_.List().AddPaths(files, DropIgnoreFolders);
    doc_.ActivateList();
    UpdateTitle();
}

void BitmapView::CmUseList(int, int, QObject*)
{
    if (doc_.ToggleListActive())
        UpdateTitle();
}

void BitmapView::CmListExport(int, int, QObject*)
{
    FileQuestion q;
    q.caption = "Bilder-Liste exportieren (*.txt)";
    q.filter = kListFilter;
    q.defaultExt = "txt";
    q.folder = settings_.recentDir;
    q.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    // With an empty list no file name is proposed.
    if (doc_.List().Count() > 0) {
        // The first frame's name with a foreign extension cut off.
        std::string name = doc_.List().Name(0);
        // "/a/IMG_1.CR2" becomes "/a/IMG_1", while "/a/list.txt" stays. The dot must lie beyond
        // the first character after the last slash, so "/a/.x" and the dot of a folder as in
        // "/a.b/c" are not cut. Without a slash, npos + 1 wraps to 0 and the same test holds.
        const size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > name.find_last_of('/') + 1 && name.substr(dot) != ".txt")
            name.erase(dot);
        q.fileName = name;
    }
    const FileAnswer a = AppPrompts().SaveFile(this, q);
    if (a.files.empty())
        return;
    // ExportImageList returns an error text, or null when the list was written.
    if (const char* error = ExportImageList(a.files[0], doc_.List(), ListFileImport(doc_).Settings()))
        AppPrompts().MessageBox(this, a.files[0] + " :\n\n" + error, "Fehler:", MB_OK | MB_ICONERROR);
}

void BitmapView::CmListImport(int, int, QObject*)
{
    FileQuestion q;
    q.caption = "Bilder-Liste importieren (*.txt)";
    q.filter = kListFilter;
    q.defaultExt = "txt";
    q.folder = settings_.recentDir;
    q.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // The question whether to keep the images comes first.
    const int keep = doc_.AskKeepImages();
    // A negative answer cancels the import before a file is asked for; other answers are handed to
    // Import as keep.
    if (keep < 0)
        return;
    const FileAnswer a = AppPrompts().OpenFiles(this, q);
    if (a.files.empty())
        return;
    ListFileBoxes boxes(this);
    std::string error;
    ListFileImport(doc_).Import(a.files[0], boxes, error, keep);
    // The error text, not Import's return value, decides whether a box appears. The title is
    // refreshed either way.
    if (!error.empty())
        AppPrompts().MessageBox(this, a.files[0] + " :\n\n" + error, "Fehler:", MB_OK | MB_ICONERROR);
    UpdateTitle();
}
