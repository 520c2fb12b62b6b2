// The data view's MDI frame: a document window of the data-view kind around
// its DataWidget, with menu 7200 merged into the main window's menu while it
// is active, the client's change notices handed to the view, and the view's
// part in projects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/DMDIChild.h"
#include "shell/MenuDescr.h"

class DataWidget;
class QMenuBar;
class xdfile;

class DataFrame : public DMDIChild {
public:
    static constexpr int kProjectKind = 2;

    DataFrame(QWidget* client, int32_t id, DataWidget* view);
    DataFrame(QWidget* client, int32_t* counter, DataWidget* view);
    ~DataFrame() override;

    DataWidget* DataView() const { return view_; }
    const MenuDescr* MenuDescriptor() const override { return &descr_; }
    QMenuBar* Menu() const { return menu_.get(); }

    // A project's state: kind 2 and the words (type command, option word
    // with the dialog count in its top byte, the dialog positions); the
    // number of words.
    int GetProjectState(int32_t& kind, int32_t* words, int capacity);
    void DescribeForProject(ProjectWindowRecord& record) override;
    const char* WriteProjectData(xdfile& f) override;

    void DataRequest(VisitRequest& request) override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;
    bool HandlesCommand(int id) const override;
    bool KnowsCommand(int id) const override;

private:
    void Init();
    PWindow* MainWindow() const;

    DataWidget* view_;
    std::unique_ptr<QMenuBar> menu_;
    MenuDescr descr_;
};
