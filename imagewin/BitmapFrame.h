// The image window's MDI frame: a document window of the image kind around
// its BitmapView, with the choice of full or reduced menus, the close query
// that asks the view and then writes the settings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"

class BitmapView;
class QMenuBar;

class BitmapFrame : public DMDIChild {
public:
    // A frame with a fixed window id.
    BitmapFrame(QWidget* client, int32_t id, BitmapView* view);
    // A frame whose id is drawn from the client's image-window counter.
    BitmapFrame(QWidget* client, int32_t* counter, BitmapView* view);
    ~BitmapFrame() override;

    BitmapView* ImageView() const { return view_; }
    int MenuType() const { return menuType_; }
    // 0 or 1 sets, -1 toggles, -2 only applies; a change is written as
    // "MenuType". Applying builds the chosen menu (17810 + type) for the frame.
    void SetMenuType(int type);
    // The frame's menu, built by the last SetMenuType; null before.
    QMenuBar* Menu() const { return menu_.get(); }
    // Its popups with the group counts the main frame merges them by.
    const MenuDescr* MenuDescriptor() const override { return menu_ ? &descr_ : nullptr; }

    // Reads the "BmpView" settings into the view and sets the view up.
    void SetupWindow();
    // Saves the image processing to its file (asked for when it has none);
    // false when it was not saved, so that the window and its data stay.
    virtual bool SaveProcessing();

    bool CanClose() override;
    // In a project: the image processing as the window's record, without
    // the image of an attached data set (the project holds the sets).
    void DescribeForProject(ProjectWindowRecord& record) override;
    const char* WriteProjectData(xdfile& f) override;
    // The window's content from a project (sourcePath: the project's file):
    // a record without an image shows the list's master again, as the
    // window showed it.
    // A master picture that cannot be read is the window's error (its
    // text without the file's name, which ProjectPicture gives).
    const char* ReadFromProject(xdfile& f, const char* sourcePath);
    // The file of the picture the window shows or looked for: the list's
    // master, else the picture's own file; empty when there is none.
    std::string ProjectPicture() const;
    // UM_SAVESETTINGS writes the view's settings; UM_SETMODIFIED marks the frame modified.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    bool KnowsCommand(int id) const override;

private:
    void Init();
    // Each popup runs the enablers (and refreshes the recent items) as it opens.
    void ConnectPopups(QMenuBar* menu);
    // The main window, which takes the commands this frame does not know.
    PWindow* MainWindow() const;

    BitmapView* view_;
    int menuType_ = 1;
    std::unique_ptr<QMenuBar> menu_;
    MenuDescr descr_;
    std::string loadError_;  // the text ReadFromProject returned
};
