// The curve-fit window's MDI frame: a document window of the fit kind that
// owns the fit document and its diagram view, asks the document's questions
// through the application's prompts, hands the client's notices about data
// sets to the document, and asks before it closes with a changed model.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QPointer>

#include "fit/FitDocument.h"
#include "fit/FitPorts.h"
#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"
#include "shell/MenuText.h"
#include "ui/WindowFileQuestions.h"

class FitFrameDialogs;
class FitFrameCommands;
class FitScriptPort;
class FitSubDialog;
class FitWindow;
class QAction;
class QMenu;
class QPoint;
class xdfile;
struct ProjectWindowRecord;

// The client's notice about data sets (the code and its object) as the
// document takes it: codes 3 and 6 carry the query of the changed or renamed
// sets, code 5 the renumbering. Other codes and a missing object do nothing.
void DeliverFitNotice(FitDocument& document, int code, intptr_t object);

// Sets dragged onto the fit window (UM_DROPSETS): wParam 0 asks whether they
// may come (2, or 3 with the reference flag 8), wParam 1 takes the first of
// them; the answer of the message.
intptr_t DropFitSets(FitDocument& document, FitClient& client, uintptr_t wParam, const int32_t* sets, size_t count,
                     int flags);

class FitFrame : public DMDIChild, public FitQuestions {
public:
    static constexpr const char* kCloseQuestion = "Funktions-Fit beenden: soll das Fit-Modell gespeichert werden?";

    // A new window whose id comes from the client's fit counter; it takes
    // the client's active set (setNumber -1) once set up.
    FitFrame(QWidget* client, int32_t* counter);
    // A window of a known id without data (a restored project).
    FitFrame(QWidget* client, int32_t id);
    ~FitFrame() override;

    FitDocument& Document() { return *document_; }
    FitWindow* Window() const { return view_; }
    // The window's dialogs (the floating fit dialog, the model choice...).
    FitFrameDialogs& Dialogs() { return *dialogs_; }
    FitFrameCommands& Commands() { return *commands_; }
    // The range dialog over the data (made on first use, then reused),
    // showing the limits, or without them the first and last visible X.
    void OpenRangeDialog(const double* limits);
    FitSubDialog* RangeDialog() const { return rangeDialog_; }
    FitClient* DataClient() const { return client_.get(); }
    void SetClient(FitClient* client) { document_->SetClient(client); }
    // The window's own client (kept for its life).
    void AdoptClient(std::unique_ptr<FitClient> client);
    // Once the window exists: the recent fit lists attached, the fit file's
    // folder and the curve styles of fit plots read from the settings, then
    // the fit file to open (null: the data set the window was made for, the
    // active set for a new window, own default data for one without), its
    // error shown.
    void SetupWindow(const char* fileName = nullptr);
    // Section "Fit": the fit file's folder as the recent folder and the
    // curve styles of fit plots. Also on UM_SAVESETTINGS and on closing.
    void SaveSettings();

    // The context menu at no place (tests) or shown at the global point:
    // "Datenanzeige" with a model, the short one without, the marked
    // object's popup first; its commands come to this frame.
    QMenu* BuildContextMenu();
    void ShowContextMenu(const QPoint& global);

    // ---- projects
    // The marker of the frame's state report in a project.
    static constexpr int32_t kStateMarker = 65537;
    // The state report of a project: the marker, and {0, the view's display
    // flags}.
    int32_t ReportState(int32_t pair[2]) const;
    // The records that follow the window record: the fit with its data and
    // diagram, then the fit file's name. Null or the error text.
    const char* WriteProjectData(xdfile& f) override;
    // The window's records read back at the stream's current entry: the
    // view's display flags from the record, the fit, the grid rebuilt, the
    // fit file's name. Null or the error text.
    const char* ReadFromProject(xdfile& f, const ProjectWindowRecord& record);

    // A forced close also forgets that the title shows the fit file.
    // ---- menus
    // The frame's menu (9300 with a model, 9301 without) and its keys; the
    // client puts its project popup into it.
    void SetMenu(int id);
    // The menu that fits the model, the main window's menu bar rebuilt
    // while the frame is active.
    void SwitchMenu();
    int MenuId() const { return menuId_; }
    const MenuDescr* MenuDescriptor() const override { return &descr_; }

    // A recent fit file opens here; a recent folder starts the open dialog.
    void OpenRecent(int command) override;
    void OpenRecentDir(int command) override;
    bool StateRequest(int code) override;
    bool CanClose() override;
    // In a project: the state report as the descriptor's first words.
    void DescribeForProject(ProjectWindowRecord& record) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    bool KnowsCommand(int id) const override;

    // ---- FitQuestions
    int SaveConflict(int variant, const char* caption) override { return files_.SaveConflict(variant, caption); }
    bool AskYesNo(const char* text, const char* caption) override { return files_.AskYesNo(text, caption); }
    void FileError(const char* name, const char* text, const char* caption) override
    {
        files_.FileError(name, text, caption);
    }
    void ShowError(const char* text, const char* caption) override { files_.ShowError(text, caption); }
    bool ChooseFiles(const XFileData& data, bool open, const char* caption, std::vector<std::string>& files,
                     int& filterIndex) override
    {
        return files_.ChooseFiles(data, open, caption, files, filterIndex);
    }
    bool AskOkCancel(const char* text, const char* caption) override;
    Answer AskYesNoCancel(const char* text, const char* caption) override;
    int AskIndex(const char* text, const char* caption, int count, int preset) override;
    bool EditComment(std::string& description, bool& checked, const char* prompt, const char* checkText,
                     const char* caption) override;

private:
    // The window the frame's questions come over (see FitFrame.cpp).
    QWidget* QuestionOwner();
    // The marked object's popup put into the menu bar's popup that holds
    // "&Ausschnitt..." each time it opens, right before that item; the one
    // put there before is taken out.
    void InsertObjectMenu(QMenu* menu);
    void Init(int32_t setNumber);

    std::unique_ptr<FitClient> client_;
    FitWindow* view_ = nullptr;
    std::unique_ptr<FitDocument> document_;
    WindowFileQuestions files_{this};
    std::unique_ptr<FitFrameDialogs> dialogs_;
    std::unique_ptr<FitFrameCommands> commands_;
    // The port the command language reaches the window through.
    std::unique_ptr<FitScriptPort> script_;
    int menuId_ = 0;
    MenuDescr descr_;
    std::vector<QAction*> keys_;
    PopupInsertion objectMenu_;
    QPointer<QMenu> insertedMenu_;
    FitSubDialog* rangeDialog_ = nullptr;
};
