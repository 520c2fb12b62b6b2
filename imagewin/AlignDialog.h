// The manual alignment dialog "Ausrichten" (19400): one or two rows of
// pictures (master section, frame section, difference), the displacement
// texts, the list of frames, the levels, search and option controls and the
// buttons that take a frame over, reject it or run to a limit. The work is
// ManualAlignment's; the dialog shows it and routes keys, mouse and buttons.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imagedoc/ManualAlignment.h"
#include "ui/ChkDragList.h"
#include "ui/DragListData.h"
#include "ui/HDialog.h"

class AlignDialog;
class ImageDocument;
class ImageQuestions;
class QLabel;
class RadioGroup;
class XPictureWindow;

// The image list as the dialog's list box shows it.
class AlignListData : public DragListData {
public:
    // Every change reaches the dialog at once (immediate mode).
    explicit AlignListData(AlignDialog& dialog) : dialog_(dialog) { flags = Immediate; }
    void Fill(HDragList& list) override;
    // The rows were dragged: notification 0.
    bool Notify(HDragList* list) override;

private:
    AlignDialog& dialog_;
};

// The list box: a toggled master row and a toggled mark reach the dialog
// as message 19447 (codes 1, 2 and 3).
class ImageListBox : public ChkDragList {
public:
    ImageListBox(QWidget* parent, AlignDialog& dialog, DragListData* model);
    int ToggleSpecial(int row) override;
    void Dropped(int row, QPoint point, bool overList) override;
    void ToggleMarkNotified(int row);

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    AlignDialog& dialog_;
};

class AlignDialog : public HDialog, public ManualAlignHost {
public:
    // Control and command ids.
    enum : int {
        kDialogId = 19400, kAccelerators = 19401, kReject = 19402, kSearch = 19403, kText1 = 19404,
        kAutoLimit = 19405, kLimitRun = 19406, kHelp = 19407, kCentroid = 19408, kUndo = 19409,
        kHome = 19410, kEnd = 19411, kPageUp = 19412, kPageDown = 19413, kLeft = 19414, kRight = 19415,
        kUp = 19416, kDown = 19417, kCtrlHome = 19420, kCtrlEnd = 19421, kCtrlPageUp = 19422,
        kCtrlPageDown = 19423, kCtrlLeft = 19424, kCtrlRight = 19425, kCtrlUp = 19426, kCtrlDown = 19427,
        kBackground = 19430, kLevel = 19433, kLimit = 19437, kRadius = 19438, kCount = 19439,
        kInterp = 19440, kMethod = 19441, kKeep = 19436, kList = 19447, kOptions = 19448,
        kResolution = 19457, kSearch2 = 19463, kLeft2 = 19464, kRight2 = 19465, kUp2 = 19466,
        kDown2 = 19467, kText2 = 19468, kPreview = 19469, kPreviewWhole = 19470, kGain = 19471,
        kStop = 19473, kMatch = 19476, kMatchNew = 19478, kMatchMenu = 19477, kAdd = 19479,
        kClose = 19480, kTakeOver = 19481, kNextRow = 19482, kPrevRow = 19483,
    };
    static constexpr int kHelpTopic = 6320;

    // host: the image window's frames, star-match dialog and display.
    AlignDialog(QWidget* parent, ImageDocument& doc, ImageQuestions& questions, ManualAlignHost& host);
    ~AlignDialog() override;

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void HandleTimer(int id) override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    bool PreProcessKey(QKeyEvent& event) override;
    void reject() override;

    ManualAlignment& Alignment() { return *ma_; }
    int ResultCode() const { return ma_->ResultCode(); }
    // The exclamation sound: installed with the process's hooks, none
    // before (tests record it).
    static std::function<void()> beepHook;

    // ManualAlignHost.
    bool LoadFrame(int32_t p, Arry& image, std::string& error) override;
    bool AutoMatchSetup(bool force, int mode) override;
    void Beep() override;
    void StartTimer() override;
    void ShowListFrame(int32_t p, uint32_t flags) override;
    void EndListFrame() override;
    void RowChanged(int32_t p) override;

    // Rebuilds the list box's rows, one per order number, each row
    // knowing its entry's position.
    void FillList(HDragList& list);
    // The entry position of a row (-1 none) and the row of a position.
    int32_t PositionOfRow(int row) const;
    int RowOfPosition(int32_t p) const;
    // While a drop moves rows, the list's selection changes are its own.
    void HoldListSelection(bool hold) { dropping_ = hold; }
    // Pictures, texts, title and list selection after a change.
    void Refresh();

private:
    void BuildControls();
    // A label whose Alt key focuses its buddy.
    QLabel* Labelled(const char* text, QWidget* buddy);
    // The row text of entry p and its row data (mark, master).
    int RowOf(int32_t p, std::string& text) const;
    void MoveByKeys(int id);
    // A drag or click on the whole frame of a window's picture 2 puts the
    // section's centre on the frame point under the mouse; false when the
    // picture is not in whole view.
    bool PlaceInWholeView(int code, int32_t* displacement);
    void StepListRow(int delta);
    void UpdateEnabling();
    // The whole frame for a picture 2 in whole view.
    const Dib* WholeFrame();

    ManualAlignHost& host_;
    std::unique_ptr<ManualAlignment> ma_;
    AlignListData listData_{*this};
    ImageListBox* list_ = nullptr;
    std::vector<XPictureWindow*> pictures_;
    QLabel* texts_[2] = {nullptr, nullptr};
    RadioGroup* methods_ = nullptr;
    RadioGroup* resolutions_ = nullptr;
    bool refreshing_ = false;
    bool dropping_ = false;
    std::unique_ptr<Dib> wholeFrame_;
};
