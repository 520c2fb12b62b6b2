// The print preview frame (see PreviewFrame.h).
#include "plotwin/PreviewFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include "platform/Prompts.h"
#include "platform/WinDefs.h"
#include "shell/AppPrinter.h"

namespace {

// The client of the preview: it tells the frame of every new size.
class PreviewClient : public QWidget {
public:
    // The callback runs after QWidget has handled the event, so size() already gives the new size
    // when the frame reads it.
    PreviewClient(QWidget* parent, std::function<void()> resized) : QWidget(parent), resized_(std::move(resized)) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        resized_();
    }

private:
    std::function<void()> resized_;
};

// The page size of the printer in its device units: the printable area,
// where the printouts draw their pages.
QSize PrinterPageSize(AppPrinter& printer)
{
    // Taken at the printer's own resolution: a printable area of 8 by 10 inches at 600 dpi gives
    // 4800 x 6000. Only the size is kept, so page coordinates start at 0,0 in the corner of the
    // printable area, not of the paper.
    const QPrinter& p = printer.Printer();
    return p.pageLayout().paintRectPixels(p.resolution()).size();
}

}  // namespace

// The printout is held by reference and must outlive the page window. The page size is a copy, so
// a later change of the frame's size does not reach windows already made.
PreviewPage::PreviewPage(QWidget* parent, Printout& printout, QSize pageSize, int page)
    : QWidget(parent), printout_(printout), pageSize_(pageSize), page_(page)
{}

void PreviewPage::SetPageNumber(int page)
{
    // SyncPageWindows calls this for each window after every change; windows whose page stays the
    // same are not repainted.
    if (page == page_)
        return;
    page_ = page;
    update();
}

void PreviewPage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(Qt::black);
    // A one pixel outline reaches one pixel past the rectangle's width and height. With the -1, a
    // window 100 wide gets its right line in column 99, the last one visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Page 0, a page past the end and an empty page size leave blank paper. The size test also
    // keeps the scale below from dividing by zero.
    if (page_ < 1 || page_ > printout_.PageCount() || pageSize_.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on the painter works in printer units: a window 480 wide for a page of 4800 units
    // scales by 0.1. The axes are scaled separately, so the page keeps its proportions only if the
    // window has them.
    painter.scale(double(width()) / pageSize_.width(), double(height()) / pageSize_.height());
    // Set after the scale, so the clip is in page units like the rectangle given to the printout.
    painter.setClipRect(QRect(QPoint(0, 0), pageSize_));
    printout_.PrintPage(painter, page_, QRect(QPoint(0, 0), pageSize_));
}

PreviewFrame::PreviewFrame(QWidget* parent, AppPrinter* printer, Printout& printout, QWidget* dataWindow,
                           const std::string& title, bool showPrintButton)
    : QMainWindow(parent, Qt::Window), PWindow(this), printer_(printer), printout_(printout), dataWindow_(dataWindow)
{
    setWindowTitle(QString::fromStdString(title));
    client_ = new PreviewClient(this, [this] {
        // setUp_ must be tested first: a resize before SetupWindow finds no pages to lay out, and
        // client_ has no value until the constructor of the client has returned. The comparison
        // with lastClient_ skips events that bring no new size.
        if (setUp_ && !isMinimized() && client_->size() != lastClient_) {
            lastClient_ = client_->size();
            LayoutPages();
        }
    });
    setCentralWidget(client_);
    // The application workspace's colour, as the system sets it.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Dark));
    setPalette(pal);
    client_->setAutoFillBackground(true);
    client_->setPalette(pal);
    SetupSpeedBar(showPrintButton);
    // Over the parent's client area, one pixel above it.
    if (parent) {
        // The extra pixel of height makes up for the shift. A parent area at y 200 and 600 high
        // gives a frame at y 199 and 601 high, with the same bottom edge.
        const QPoint at = parent->mapToGlobal(QPoint(0, -1));
        setGeometry(at.x(), at.y(), parent->width(), parent->height() + 1);
    } else {
        resize(800, 600);
    }
}

PreviewFrame::~PreviewFrame()
{
    // Deleting a page window takes it out of the client's children, so Qt does not delete it a
    // second time when it destroys the client.
    while (!windows_.empty()) {
        delete windows_.back();
        windows_.pop_back();
    }
}

QAction* PreviewFrame::AddCommand(int id, const QString& text, const QIcon& icon, std::vector<QKeySequence> keys)
{
    auto* action = new QAction(icon, text, this);
    // The id in the action's data is what Action and UpdateCommands look for; the lambda below
    // carries the same id to HandleCommand.
    action->setData(id);
    action->setObjectName(QString("id%1").arg(id));
    action->setShortcuts(QList<QKeySequence>(keys.begin(), keys.end()));
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id] { HandleCommand(id, 0, nullptr); });
    // A shortcut works only while its action belongs to a widget. Adding it to the frame keeps the
    // keys alive for commands that have no button, such as three pages.
    addAction(action);
    actions_.push_back(action);
    return action;
}

void PreviewFrame::SetupSpeedBar(bool showPrintButton)
{
    bar_ = new QToolBar(this);
    bar_->setMovable(false);
    bar_->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, bar_);
    QStyle* s = style();
    bar_->addAction(
        AddCommand(CM_FIRSTPAGE, "Erste Seite", s->standardIcon(QStyle::SP_MediaSkipBackward), {Qt::Key_Home}));
    bar_->addAction(AddCommand(CM_PREVPAGE, "Zurück", s->standardIcon(QStyle::SP_MediaSeekBackward),
                               {Qt::Key_PageUp, Qt::Key_Left}));
    bar_->addAction(AddCommand(CM_NEXTPAGE, "Weiter", s->standardIcon(QStyle::SP_MediaSeekForward),
                               {Qt::Key_PageDown, Qt::Key_Right}));
    bar_->addAction(
        AddCommand(CM_LASTPAGE, "Letzte Seite", s->standardIcon(QStyle::SP_MediaSkipForward), {Qt::Key_End}));
    bar_->addSeparator();
    // The page-count commands: keys 1 to 9 and 0 for ten; buttons for 1, 2
    // and 4 pages.
    auto* group = new QActionGroup(this);
    // The optional policy lets all three buttons be up, which an exclusive group would refuse when
    // UpdateCommands unchecks the last one.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int k = 1; k <= kMaxPreviewPages; ++k) {
        // The ids for one to nine pages are consecutive, ten has its own: k = 3 gives
        // CM_PREVIEWONEPAGE + 2 and key 3, k = 10 gives CM_PREVIEWTENPAGES and key 0.
        const int id = k == kMaxPreviewPages ? CM_PREVIEWTENPAGES : CM_PREVIEWONEPAGE + k - 1;
        const Qt::Key key = k == kMaxPreviewPages ? Qt::Key_0 : Qt::Key(Qt::Key_0 + k);
        QAction* action = AddCommand(id, QString::number(k), QIcon(), {key});
        if (k == 1 || k == 2 || k == 4) {
            action->setCheckable(true);
            action->setChecked(k == 1);
            group->addAction(action);
            bar_->addAction(action);
        }
    }
    auto* range = new QLabel("1..10", bar_);
    range->setObjectName(QString("id%1").arg(CM_PREVIEWCOUNTTEXT));
    range->setMinimumWidth(range->fontMetrics().horizontalAdvance('0') * 5);
    bar_->addWidget(range);
    bar_->addSeparator();
    display_ = new QLabel(bar_);
    display_->setObjectName(QString("id%1").arg(CM_PREVIEWPAGEDISPLAY));
    display_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    display_->setMinimumWidth(display_->fontMetrics().horizontalAdvance('0') * 12);
    bar_->addWidget(display_);
    // The command is made even without its button, so Action still finds it; it has no key.
    QAction* print = AddCommand(CM_PREVIEWPRINT, "Drucken...", QIcon(), {});
    if (showPrintButton) {
        bar_->addSeparator();
        bar_->addAction(print);
    }
    bar_->addSeparator();
    bar_->addAction(
        AddCommand(CM_PREVIEWCLOSE, "Schließen", s->standardIcon(QStyle::SP_DialogCloseButton), {Qt::Key_Escape}));
}

QAction* PreviewFrame::Action(int id) const
{
    for (QAction* a : actions_)
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

QString PreviewFrame::PageDisplayText() const
{
    return display_->text();
}

bool PreviewFrame::SetupWindow()
{
    if (!printer_) {
        AppPrompts().MessageBox(nullptr, "Cannot retrieve Printer Data!", "Preview:", MB_OK | MB_ICONERROR);
        // Queued, so the frame closes from the event loop after this method has returned. Qt drops
        // the call if the frame is destroyed before that.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return false;
    }
    printer_->RefreshMetrics(nullptr);
    // The size must be known before the first page window is made, since each window copies it.
    pageSize_ = PrinterPageSize(*printer_);
    pages_.Start(1, printout_.PageCount());
    windows_.push_back(NewPreviewPage(client_, printout_, pageSize_, pages_.Shown().front()));
    windows_.back()->show();
    setUp_ = true;
    // Remembers the size that is laid out next, so a resize event with the same size does not
    // repeat the work.
    lastClient_ = client_->size();
    LayoutPages();
    UpdatePageDisplay();
    return true;
}

void PreviewFrame::Execute()
{
    // Qt takes a new modality only while the window is hidden, so this comes before show().
    // Showing before the set-up gives the client its real size for LayoutPages.
    setWindowModality(Qt::ApplicationModal);
    show();
    if (!setUp_ && !SetupWindow()) {
        close();
        return;
    }
    QEventLoop loop;
    // Destroying the frame ends a wait for events in progress, so the loop below gets to test its
    // condition.
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    QPointer<PreviewFrame> self(this);
    // The frame may be deleted while events are handled. self is tested first, because closed_
    // can't be read from a frame that is gone.
    while (self && !closed_)
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

PreviewPage* PreviewFrame::NewPreviewPage(QWidget* parent, Printout& printout, QSize pageSize, int page)
{
    // The frame owns the window returned: SyncPageWindows or the destructor deletes it.
    return new PreviewPage(parent, printout, pageSize, page);
}

void PreviewFrame::SyncPageWindows()
{
    // Keeps windows_[i] the window of shown[i]. Going from one page to four adds three windows,
    // going from four to two deletes the last two; the others stay and only change their number.
    // New ones start blank with page 0 and get their page in the last loop.
    const std::vector<int32_t>& shown = pages_.Shown();
    while (windows_.size() > shown.size()) {
        delete windows_.back();
        windows_.pop_back();
    }
    while (windows_.size() < shown.size()) {
        windows_.push_back(NewPreviewPage(client_, printout_, pageSize_, 0));
        windows_.back()->show();
    }
    for (size_t i = 0; i < shown.size(); ++i)
        windows_[i]->SetPageNumber(shown[i]);
}

void PreviewFrame::LayoutPages()
{
    bool pressedTwo = false;
    const std::vector<PreviewPlace> places =
        pages_.LayoutPages(client_->width(), client_->height(), pageSize_.width(), pageSize_.height(), pressedTwo);
    // The windows are matched to the shown pages after pages_ has worked out the places and before
    // they are used, so places[i] and windows_[i] belong together. The loop stops at the shorter
    // list.
    SyncPageWindows();
    for (size_t i = 0; i < places.size() && i < windows_.size(); ++i)
        windows_[i]->setGeometry(places[i].x, places[i].y, places[i].width, places[i].height);
    if (pressedTwo)
        UpdatePageDisplay();
    UpdateCommands();
}

void PreviewFrame::UpdatePageDisplay()
{
    display_->setText(QString::fromStdString(pages_.PageDisplay()));
    UpdateCommands();
}

void PreviewFrame::ScrollPages(int32_t delta)
{
    // Only page numbers and display change; the windows keep the places of the last LayoutPages.
    pages_.ScrollPages(delta);
    SyncPageWindows();
    UpdatePageDisplay();
}

void PreviewFrame::SetPageCount(int n)
{
    // A count that pages_ turns down leaves windows and display as they are.
    if (!pages_.SetPageCount(n))
        return;
    SyncPageWindows();
    UpdatePageDisplay();
    LayoutPages();
}

void PreviewFrame::UpdateCommands()
{
    const int pressed = pages_.PressedButton();
    for (QAction* a : actions_) {
        CommandEnabler ce(a->data().toInt());
        // Asks the virtual EnableCommand, so a derived frame can decide for its own commands.
        // setChecked does not emit triggered, so no command runs from here.
        EnableCommand(ce);
        a->setEnabled(ce.enabled);
        if (a->isCheckable())
            a->setChecked(ce.id == pressed);
    }
}

void PreviewFrame::EnableCommand(CommandEnabler& ce)
{
    ce.Enable(pages_.Enabled(ce.id));
}

void PreviewFrame::HandleCommand(int id, int /*code*/, QObject* /*sender*/)
{
    // Tested again here because a command can also come from a direct call, which a disabled
    // action does not stop.
    CommandEnabler ce(id);
    EnableCommand(ce);
    if (!ce.enabled)
        return;
    switch (id) {
    // Paging moves by a whole view: with four pages shown, by four pages.
    case CM_PREVPAGE: ScrollPages(-pages_.Count()); return;
    case CM_NEXTPAGE: ScrollPages(pages_.Count()); return;
    case CM_FIRSTPAGE: ScrollPages(kScrollToFirst); return;
    case CM_LASTPAGE: ScrollPages(kScrollToLast); return;
    case CM_PREVIEWTENPAGES: SetPageCount(kMaxPreviewPages); return;
    case CM_PREVIEWPRINT:
        if (printer_)
            printer_->Print(AppMainWindow(), printout_, true);
        close();
        return;
    case CM_PREVIEWCLOSE: close(); return;
    default:
        // Turns the id back into a count, CM_PREVIEWONEPAGE + 3 into 4. Other ids are ignored.
        if (id >= CM_PREVIEWONEPAGE && id <= CM_PREVIEWNINEPAGES)
            SetPageCount(id - CM_PREVIEWONEPAGE + 1);
    }
}

void PreviewFrame::closeEvent(QCloseEvent* event)
{
    // Ends the loop in Execute, also when closing only hides the frame.
    closed_ = true;
    QMainWindow::closeEvent(event);
}
