// Dialog 15770 "Datei-Info": what a file holds before it is loaded. It finds
// the file's format, lists its contents (the objects of an xdf container,
// the comments and arrays of an ASYST file, the lines of a text, or a hex
// dump), previews an object or raw binary numbers as a diagram, copies the
// selected object, line or numbers to the clipboard and asks the window that
// opened it to load the file or the selected object (UM_LOADFILE). Modeless;
// it deletes itself when closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/RandomFile.h"
#include "data/d2DSet.h"
#include "ui/HDialog.h"

class DiagControl;
class FileComboBox;
class HListBox;
class ProfileSection;
class QLabel;
class RadioGroup;
struct FileInfoRequest;

struct FileInfoIds {
    static constexpr int kResource = 15770;
    static constexpr int kList = 15771, kDetails = 15772, kPreview = 15773, kName = 15774, kFormat = 15775;
    static constexpr int kLoad = 15776, kOpen = 15777, kCopy = 15778;
    static constexpr int kMode = 15780;  // buttons 15781-15784: Auto, Text, binär, Grafik
    static constexpr int kFileName = 15785, kBrowse = 15786;
    static constexpr int kHelpTopic = 7705;
};

class FileInfoDialog : public HDialog {
public:
    enum Mode { ModeAuto = 0, ModeText = 1, ModeBinary = 2, ModeGraphic = 3 };
    enum Kind { KindBinary = 1, KindXdf = 2, KindAsyst = 3, KindText = 128, KindPreview = -2, KindNone = -1 };

    // history (may be null) keeps the name history; mode picks the first
    // filter of the file dialog; loadable lists the xdf entry types the
    // owner loads as single objects (empty: "Datei &laden" disabled).
    FileInfoDialog(QWidget* parent, const char* fileName, std::unique_ptr<ProfileSection> history, int mode,
                   std::vector<int32_t> loadable);
    ~FileInfoDialog() override;

    void SetupWindow() override;
    void Destroy(int code) override;
    void HandleCommand(int id, int code, QObject* sender) override;

    // The steps the controls run, open to the tests.
    void OpenTyped();
    void Browse();
    bool ShowFile(bool newFile);
    void ModeChanged();
    void Preview();
    void Copy();
    void Load();
    void Details();
    void UpdateButtons();

    int FileKind() const { return fileKind_; }
    int DisplayKind() const { return displayKind_; }
    int FirstObjectLine() const { return firstObject_; }
    const std::string& FileName() const { return name_; }
    std::vector<std::string> Lines() const;
    DiagControl* PreviewControl() const { return preview_; }
    BinImportFormat& BinaryFormat() { return binary_; }
    // The process-wide name a dialog opened without a name falls back to.
    static std::string& LastName();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowAfterChoice();
    void SetFormat(int kind, long kindWord, bool withWord);
    void FillList(const std::vector<std::string>& lines);
    void ShowPreview(bool show);
    bool ReadBinaryPreview(RandomFile& file);
    void PreviewArrays(Arry* arrays[3], const std::string& title);
    void PreviewXdfObject();
    int SelectedObject() const;
    int32_t DirectoryIndexOf(int object) const;
    uint16_t SelectedType(int32_t* directoryIndex) const;
    bool IsLoadable(uint16_t type) const;
    void ListError(const char* text);

    std::string name_;
    int nameState_;
    int fileKind_ = KindBinary;
    int displayKind_ = KindNone;
    int firstObject_ = 0;
    int mode_ = 1;
    std::vector<int32_t> loadable_;
    std::vector<int32_t> directory_;  // directory index of each listed object
    bool objectLoadable_ = false;
    bool graphicShown_ = false;
    bool dropping_ = false;
    BinImportFormat binary_;
    Arry previewArray_;
    d2DSet previewSet_;
    FileComboBox* combo_ = nullptr;
    HListBox* list_ = nullptr;
    DiagControl* preview_ = nullptr;
    RadioGroup* modes_ = nullptr;
    QLabel* nameText_ = nullptr;
    QLabel* formatText_ = nullptr;
};

// Creates the dialog (without or with a file name) modeless; it deletes
// itself when its window closes.
FileInfoDialog* ShowFileInfoDialog(const FileInfoRequest& request);
