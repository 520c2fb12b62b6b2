// The free text editor window: an MDI child around its FileEdit, captioned
// "Editor %d" by its id until a file or a custom title names it, with the
// printing, page set-up and the project record of its text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"

class AppPrinter;
class FileEdit;
class xdfile;

// Commands of the editor window.
enum EditFrameCommand : int {
    CM_EDITPAGESETUP = 16214,
    CM_EDITPREVIEW = 16215,
    CM_EDITPRINT = 16216,
    CM_EDITPRINTMAIN = 7180,
    CM_EDITHELP = 11702,
};

constexpr char kNoPrinterText[] = "Kann Drucker nicht ansprechen!";

class EditFrame : public DMDIChild {
public:
    // An editor with the next id of counter (null: id 0) or a given id.
    EditFrame(QWidget* client, int32_t* counter);
    EditFrame(QWidget* client, int32_t id, bool);
    ~EditFrame() override;

    FileEdit* Edit() const { return edit_; }
    // "Editor %d" with the id minus 5202.
    std::string OwnTitle() const;
    virtual void UpdateCaption();

    // Prints on printer (null: the box "Kann Drucker nicht ansprechen!");
    // false when nothing was printed.
    bool Print(AppPrinter* printer, bool prompt);
    bool PageSetup(AppPrinter* printer);
    // The print preview of the text, modal until it closes.
    bool Preview(AppPrinter* printer);

    // The text as an xdf record of type 32, then its name record; null or
    // the error text.
    const char* SaveToProject(xdfile& file) const;
    // Both records back from the file's cursor on.
    const char* LoadFromProject(xdfile& file);
    // Its project record: the words at 32 and 34 are 1; the records follow.
    void DescribeForProject(ProjectWindowRecord& record) override;
    const char* WriteProjectData(xdfile& f) override { return SaveToProject(f); }
    // The project's name record of the window's text.
    std::string NameRecord() const;
    void ApplyNameRecord(const std::string& record);

    // A recent text file opens by its extension; a recent directory starts
    // the open dialog there.
    void OpenRecent(int command) override;
    void OpenRecentDir(int command) override;
    // The first dropped file opens by its extension.
    void DropFiles(const std::vector<std::string>& files);

    // Help on the word at the selection's end, from the text around it.
    virtual void KeywordHelp();

    bool StateRequest(int code) override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    // Menu 16201, for the project description with the file group of 16207
    // (made on first use, with the keys of its accelerator table).
    const MenuDescr* MenuDescriptor() const override;

protected:
    // A close by the window's own button asks as CanClose does.
    void closeEvent(QCloseEvent* event) override;

private:
    void Init();
    FileEdit* edit_;
    mutable MenuDescr menu_;
    mutable bool menuBuilt_ = false;
};
