// The data view's frame (see DataFrame.h).
#include "plotwin/DataFrame.h"
#include "shell/ProjectWindowRecord.h"

#include <QMenu>
#include <QMenuBar>

#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "plotwin/DataViewMenu.h"
#include "plotwin/DataWidget.h"
#include "plot/DataViewList.h"
#include "shell/ClientVisit.h"
#include "shell/PrivateMessages.h"

// Puts a DataWidget into an MDI child window and connects it with the menu, the client's notices
// and the project file. Both constructors end in Init, which builds the menu and its descriptor.
// Commands go to the view first, then to DMDIChild if it knows the id, and last to the main
// window; enabling follows the same path, so an item's state comes from the object that would run
// it.
DataFrame::DataFrame(QWidget* client, int32_t id, DataWidget* view) : DMDIChild(client, "", id, view), view_(view)
{
    Init();
}

DataFrame::DataFrame(QWidget* client, int32_t* counter, DataWidget* view)
    : DMDIChild(client, "", counter, view), view_(view)
{
    Init();
}

DataFrame::~DataFrame() = default;

void DataFrame::Init()
{
    setWindowTitle(QString::fromUtf8(DataWindow::kBaseTitle));
    menu_ = std::make_unique<QMenuBar>();
    QMenu* popup = menu_->addMenu(QString::fromUtf8("&Anzeige  "));
    BuildDataViewMenu(popup, this);
    // The search includes nested menus, so it must come after BuildDataViewMenu has created them.
    for (QMenu* p : menu_->findChildren<QMenu*>())
        QObject::connect(p, &QMenu::aboutToShow, p, [this, p] { RunMenuEnablers(p, this); });
    // The marked object's popup joins the menu each time it opens.
    QObject::connect(popup, &QMenu::aboutToShow, popup, [this, popup] {
        // Inserting comes first so that the added entries get their state too.
        view_->InsertObjectMenu(popup);
        RunMenuEnablers(popup, this);
    });
    descr_.popups.push_back(popup);
    descr_.groups = {0, 0, 1, 0, 0, 0};
}

PWindow* DataFrame::MainWindow() const
{
    // A frame that is its own top-level window has no main window; the callers check for null.
    QWidget* top = window();
    return top != this ? AsPWindow(top) : nullptr;
}

int DataFrame::GetProjectState(int32_t& kind, int32_t* words, int capacity)
{
    kind = kProjectKind;
    int32_t positions[SDK_Count];
    const int n = view_->GetDialogPositions(positions, SDK_Count);
    return DataViewStateWords(view_->Core(), positions, n, words, capacity);
}

void DataFrame::DescribeForProject(ProjectWindowRecord& record)
{
    int32_t kind = 0;
    // The call also sets kind. 11 is the room given for descriptor, whose length must not be less.
    GetProjectState(kind, record.descriptor, 11);
    record.contentFlag = static_cast<uint16_t>(kind);
}

const char* DataFrame::WriteProjectData(xdfile& f)
{
    return WriteDataViewData(f, view_->Core(), view_->ParentCaption());
}

void DataFrame::DataRequest(VisitRequest& r)
{
    DataWindow& core = view_->Core();
    switch (r.code) {
    case VISIT_FIND_VIEW:
        // The first matching view, or with option 1 the last.
        if (core.Notice(5, r.a4, r.a8, nullptr) && (!r.window || (r.a8 & 1)))
            r.window = this;
        return;
    case VISIT_RENUMBER:
        core.Notice(9, 0, 0, MessagePayload<const MoveRecord>(r.lParam));
        return;
    case VISIT_SET_PENDING:
        core.Notice(4, r.a4, r.a8, nullptr);
        return;
    default:
        core.Notice(r.code, r.a4, r.a8, nullptr);
        return;
    }
}

bool DataFrame::CanClose()
{
    // If the view refuses, the base class is not asked.
    return view_->CanClose() && DMDIChild::CanClose();
}

void DataFrame::HandleCommand(int id, int code, QObject* sender)
{
    if (view_->HandleViewCommand(id, code, sender))
        return;
    if (DMDIChild::KnowsCommand(id))
        DMDIChild::HandleCommand(id, code, sender);
    else if (PWindow* main = MainWindow())
        main->HandleCommand(id, code, sender);
}

void DataFrame::EnableCommand(CommandEnabler& ce)
{
    if (view_->EnableViewCommand(ce))
        return;
    if (DMDIChild::KnowsCommand(ce.id))
        DMDIChild::EnableCommand(ce);
    else if (PWindow* main = MainWindow())
        main->EnableCommand(ce);
}

bool DataFrame::HandlesCommand(int id) const
{
    return DataWidget::Handles(id) || DMDIChild::HandlesCommand(id);
}

bool DataFrame::KnowsCommand(int id) const
{
    return DataWidget::Knows(id) || DMDIChild::KnowsCommand(id);
}
