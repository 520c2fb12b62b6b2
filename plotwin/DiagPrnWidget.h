// The printable diagram window as a widget (the base of the data view and
// the fit window's diagram): it paints its one diagram once drawing is
// allowed, prints it as one page, asks before closing during a print job,
// and keeps the five modeless settings dialogs of its diagram with their
// captions, positions and refreshes. The diagram logic is DiagPrnWin's.
#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>

#include "plot/DiagPrnWin.h"
#include "platform/PWindow.h"
#include "shell/AppPrinter.h"
#include "plotwin/DiagSettingsDialog.h"
#include "plotwin/DiagWindowWidget.h"

class QMenu;

class DiagPrnWidget : public DiagWindowWidget, public PWindow, public DiagPrnWin {
public:
    static constexpr int kEditMarkedCommand = 6671;

    DiagPrnWidget(QWidget* parent, const char* name);
    ~DiagPrnWidget() override;

    // The dialogs of the family come from this factory (none installed: the
    // Show operations give null).
    static void SetSettingsDialogFactory(SettingsDialogFactory factory);

    // ---- printing
    // Prints the diagram through the program's printer with the print
    // dialog; false with the box "Kann Drucker nicht ansprechen!" when
    // there is none.
    bool Print();
    // "Datendiagramm drucken": 1 print directly, 2 open a plot window, 3
    // cancel (0 when the dialog was closed otherwise).
    int AskPrintMode();
    // True unless a print job runs and the user keeps it.
    bool CanClose();
    // The printer of the job that is printing (null between jobs).
    void SetActivePrinter(AppPrinter* printer) { activePrinter_ = printer; }

    // ---- settings dialogs
    DiagSettingsDialog* ShowLayoutDialog(bool show);
    DiagSettingsDialog* ShowLegendDialog(bool show, int selection);
    DiagSettingsDialog* ShowAxisScalingDialog(bool show, int axis, bool labels);
    DiagSettingsDialog* ShowCurveStyleDialog(bool show, int curve, int part);
    DiagSettingsDialog* ShowPolynomDialog(bool show, int curve);
    DiagSettingsDialog* Dialog(int kind) const;
    void BringUpDialog(DiagSettingsDialog* d);
    // Creates the dialog's window; false when that throws.
    virtual bool CreateSettingsDialog(DiagSettingsDialog* d);
    // Opens the dialog of an object kind of the hit test; false for kinds
    // without a dialog.
    bool OpenDialogOf(int kind, int index, int subIndex);
    void RefreshDialogs();

    // ---- the marked object
    // The popup of the marked object: edit, copy, cut and delete, titled with
    // the object's name; null when nothing with a name is marked.
    QMenu* BuildObjectPopup(QWidget* parent, PWindow* target);
    // Command 6671: the marked object's dialog, or the box that says it has none.
    void EditMarked();
    // The packed positions in the order curve styles, layout, legend, axis
    // scaling, polynomial, relative to the main window; kNoDialogPos for a
    // closed one. Returns the count written.
    int GetDialogPositions(int32_t* out, int n) const;
    void RestoreDialogs(const int32_t* positions, int n);

    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    void DiagramChanged(DiagChange* change) override;

protected:
    PlotWindow* FindPlotWindow(int32_t id, int32_t& foundId) override;
    void DrawPage() override;
    const char* BandHint() const override { return kPrintableBandHint; }
    // The settings dialog of the object under it; in the data area or on
    // nothing the axes are fitted to the data again and the limits freed.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter opens the marked object's dialog; where it has none, the key
    // goes on to the diagram's keyboard handling.
    void keyPressEvent(QKeyEvent* event) override;
    void ShowError(const std::string& text, const char* caption) override;
    void RefreshDialogFor(const DiagChange& c) override;

private:
    DiagSettingsDialog* ShowDialog(int kind, bool show, int index, int part, int refreshArg);
    void ShowOwnedDialogs(int showCommand);

    // Held as QObject: a dialog reports its close from its own destructor,
    // when it is no longer a DiagSettingsDialog to cast to.
    QPointer<QObject> dialogs_[SDK_Count];
    DiagSettingsDialog* DialogAt(int kind) const { return static_cast<DiagSettingsDialog*>(dialogs_[kind].data()); }
    AppPrinter* activePrinter_ = nullptr;
};

// The diagram of the window as one printed page; the window knows it is
// printing from the job's begin to its end.
class DiagPrintout : public Printout {
public:
    DiagPrintout(DiagPrnWidget& window, AppPrinter& printer) : window_(window), printer_(printer) {}
    int PageCount() const override { return 1; }
    void PrintPage(QPainter& painter, int page, const QRect& area) override;
    void BeginPrinting() override;
    void EndPrinting() override;

private:
    DiagPrnWidget& window_;
    AppPrinter& printer_;
};

// The dialog's packed position relative to the client area of relative
// (screen coordinates without); false and kNoDialogPos without a window.
bool GetDialogPos(int32_t& out, const QWidget* dialog, const QWidget* relative);
// Moves the window to a packed position relative to the client area of
// relative, keeping an eighth of its width and its caption on the screen
// (screen: the screen's rectangle, the window's screen when null).
void SetDialogPos(QWidget* window, int32_t packed, const QWidget* relative, const QRect* screen = nullptr);
void SetDialogPosXY(QWidget* window, int32_t x, int32_t y, const QWidget* relative);
