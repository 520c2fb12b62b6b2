// The plot window's MDI frame: a document window of the plot kind around
// its PlotWidget, with menu 6800 (merged into the main window's menu while
// the frame is active), accelerator table 6800, the command table of the
// page, the close query of the page and the page's part in projects.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>

#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"

class PlotScriptPort;
class PlotWidget;
class PlotWindowCommands;
class QMenuBar;
class xdfile;

class PlotFrame : public DMDIChild {
public:
    // The marker of the frame's state report in a project.
    static constexpr int32_t kStateMarker = 65537;

    PlotFrame(QWidget* client, int32_t id, PlotWidget* view);
    PlotFrame(QWidget* client, int32_t* counter, PlotWidget* view);
    ~PlotFrame() override;

    PlotWidget* PlotView() const { return view_; }
    PlotWindowCommands& Commands() { return *commands_; }
    QMenuBar* Menu() const { return menu_.get(); }
    const MenuDescr* MenuDescriptor() const override { return &descr_; }

    // The set-up of the page: the plot recent lists attached to "PlotWin",
    // the page settings of "Plot", the caption.
    void SetupWindow();

    // The state report of a project: the marker, and {1, flags word}.
    int32_t ReportState(int32_t pair[2]) const;
    // A stored pair {1, flags} back into the view.
    void RestoreState(const int32_t pair[2]);
    // The records that follow the frame's window record in a project: the
    // page with its diagrams and the plot file's name. Null or the error.
    const char* WriteProjectData(xdfile& f) override;
    void DescribeForProject(ProjectWindowRecord& record) override;

    bool StateRequest(int code) override;
    bool CanClose() override;
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    bool KnowsCommand(int id) const override;

protected:
    // The keys of accelerator table 6800 are taken before the view sees them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Init();
    PWindow* MainWindow() const;
    // Runs the key's command while it is enabled; false for other keys.
    bool RunKey(int keyCombination);

    PlotWidget* view_;
    std::unique_ptr<PlotWindowCommands> commands_;
    // The port the command language reaches the page through.
    std::unique_ptr<PlotScriptPort> script_;
    std::unique_ptr<QMenuBar> menu_;
    MenuDescr descr_;
};
