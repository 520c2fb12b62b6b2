// The print preview: a frame with a tool bar to page through a printout, to
// choose how many pages (one to ten) it shows side by side, to print and to
// close, and a client area whose page windows draw the printout's pages
// scaled to their size. The page arithmetic is PreviewPages'.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <string>
#include <vector>

#include "plot/PreviewPages.h"
#include "platform/PWindow.h"

class AppPrinter;
class Printout;
class QAction;
class QLabel;
class QToolBar;

// A page window: the page of the printout drawn onto white paper scaled to
// the window (page 0: blank paper).
class PreviewPage : public QWidget {
public:
    PreviewPage(QWidget* parent, Printout& printout, QSize pageSize, int page);
    void SetPageNumber(int page);
    int PageNumber() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    Printout& printout_;
    QSize pageSize_;
    int page_;
};

class PreviewFrame : public QMainWindow, public PWindow {
public:
    // printer may be null (the set-up then says so and the frame closes).
    PreviewFrame(QWidget* parent, AppPrinter* printer, Printout& printout, QWidget* dataWindow,
                 const std::string& title, bool showPrintButton);
    ~PreviewFrame() override;

    // Makes the first page window and lays the pages out; false (and the
    // frame closes) without printer data.
    bool SetupWindow();
    // Shows the frame modally until it closes.
    void Execute();

    void ScrollPages(int32_t delta);
    void SetPageCount(int n);
    virtual void LayoutPages();
    virtual void UpdatePageDisplay();
    // The page window for a page (the editor's preview makes its own).
    virtual PreviewPage* NewPreviewPage(QWidget* parent, Printout& printout, QSize pageSize, int page);

    void HandleCommand(int id, int code, QObject* sender) override;
    void EnableCommand(CommandEnabler& ce) override;

    const PreviewPages& Pages() const { return pages_; }
    const std::vector<PreviewPage*>& PageWindows() const { return windows_; }
    QWidget* Client() const { return client_; }
    QAction* Action(int id) const;
    QString PageDisplayText() const;
    QWidget* DataWindow() const { return dataWindow_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    virtual void SetupSpeedBar(bool showPrintButton);

private:
    QAction* AddCommand(int id, const QString& text, const QIcon& icon, std::vector<QKeySequence> keys);
    // Page windows to the count and the pages they show.
    void SyncPageWindows();
    void UpdateCommands();

    AppPrinter* printer_;
    Printout& printout_;
    QPointer<QWidget> dataWindow_;
    QWidget* client_;
    QToolBar* bar_ = nullptr;
    QLabel* display_ = nullptr;
    std::vector<QAction*> actions_;
    std::vector<PreviewPage*> windows_;
    PreviewPages pages_;
    QSize pageSize_;
    QSize lastClient_;
    bool setUp_ = false;
    bool closed_ = false;
};
