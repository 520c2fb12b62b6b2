// The printable diagram window without Qt: the one diagram of the data view
// and the fit window, the option word their menus share, fitting the axes,
// switching the type and logarithmic axes, the axis service of the command
// language, the paper layout of a printed page, and the packed positions of
// its modeless settings dialogs. The widget adds printing, the dialogs and
// the boxes.
#pragma once

#include <cstdint>
#include <string>

#include "diagram/AxisRequest.h"
#include "diagram/Diagram.h"
#include "plot/DiagWindow.h"

// Bits of the option word.
enum DiagPrnOption : uint32_t {
    DPO_LayoutByHand = 0x1,
    DPO_FixedLimits = 0x2,
    DPO_DateLabels = 0x10,
    DPO_ExactLimits = 0x40,
};

// The five modeless settings dialogs in the order their positions are kept.
enum SettingsDialogKind { SDK_CurveStyle = 0, SDK_Layout, SDK_Legend, SDK_AxisScaling, SDK_Polynom, SDK_Count };

// The caption format of a settings dialog ("Diagrammlayout (%s)" ...).
const char* SettingsDialogCaptionFormat(int kind);
// The format filled with the window title.
std::string SettingsDialogCaption(int kind, const std::string& title);

// Dialog positions packed as x << 16 | (y & 0xFFFF); kNoDialogPos when the
// dialog is closed.
constexpr int32_t kNoDialogPos = static_cast<int32_t>(0x80008000u);
int32_t PackDialogPos(int32_t x, int32_t y);
void UnpackDialogPos(int32_t packed, int32_t& x, int32_t& y);
// Keeps an eighth of a dialog w wide on a screen of sw x sh and its caption
// (ch high) reachable: x within [w/8 - w, sw - w/8], y within [0, sh - ch].
void ClampDialogPos(int32_t& x, int32_t& y, int32_t w, int32_t sw, int32_t sh, int32_t ch);

class PlotWindow;

// A plot window and a diagram on its page (counted from 1) that data or a
// diagram go to; id 0: a new plot window.
struct PlotTarget {
    int32_t id = 0;
    int32_t diagram = 0;
};

class DiagPrnWin {
public:
    static constexpr const char* kFitErrorCaption = "Fehler bei der Achsenanpassung, Diagrammausgabe gestoppt!";

    explicit DiagPrnWin(DiagWindow& window);
    virtual ~DiagPrnWin();
    DiagPrnWin(const DiagPrnWin&) = delete;
    DiagPrnWin& operator=(const DiagPrnWin&) = delete;

    // What a change notice means here: user-set limits fix them; a refresh
    // flag refreshes the dialog of the kind. The window then redraws.
    void NoteChange(const DiagChange* c);

    // ---- axes and options
    // Fits every axis to the data (rounded unless exact limits); an error
    // stops the drawing. True without curves.
    bool FitAxes(bool redraw);
    void ApplyDateFormat();
    void ToggleAutoLayout();
    void ToggleFixedLimits() { options ^= DPO_FixedLimits; }
    void ToggleExactLimits();
    // The check marks of the three toggles.
    bool AutoLayoutChecked() const { return !(options & DPO_LayoutByHand); }
    bool FixedLimitsChecked() const { return (options & DPO_FixedLimits) != 0; }
    bool ExactLimitsChecked() const { return (options & DPO_ExactLimits) != 0; }
    // On: the new word; off: the word before the change.
    uint32_t SetOptions(uint32_t bits, bool on);
    // A fresh diagram of the type with its default axes; the legend stays,
    // the curves are gone.
    void ChangeType(int type);
    // code: a type code (-2 .. 4), -3 toggles logarithmic. group < 0: the
    // first divided axis of the direction.
    bool SetAxisType(int direction, int group, int code);
    int GetAxisTypeCode(int direction, int group) const;
    // which: 0 X, 1 Y, 2 Z, 3 the ordinate.
    void ToggleLogAxis(int which);
    struct ItemState {
        bool enabled = false;
        bool checked = false;
    };
    ItemState EnableLogAxis(int which) const;
    bool SetAxisText(const AxisRequest& r, const std::string& text);
    bool SetAxisFromRequest(const AxisRequest& r, AxisValues& v);

    // ---- printing: lays the diagram out on the sheet with fixed margins,
    // draws it and restores the screen layout.
    void PrintDiagram(DrawSurface& dc, const DevRect& page, int flags);

    DiagWindow& Window() const { return window_; }

    // ---- copying into a plot window (DiagPrnWinPlot.cpp)
    // A proposal for the target: a stored plot window that still exists
    // (diagram 1 at least), else the client's current plot window with its
    // current diagram, else none.
    void GetPlotTarget(PlotTarget& target);
    // The target's plot window; a stored one that has gone is reported. Null
    // (diagram 0) when a new plot window is to be made.
    PlotWindow* FindPlotTarget(PlotTarget& target);
    // A copy of the diagram appended to the target's page (owned there),
    // placed and scaled for the target's page font and paper; the target
    // takes this window's palette. Null without target.
    Diagram* CopyToPlot(PlotWindow* target, bool copyData);

    Diagram diagram{DT_2D};
    uint32_t options = 8;
    bool drawingStopped = false;
    bool printing = false;

protected:
    // The client's plot window of that id (0: its current one) and its id;
    // null when there is none.
    virtual PlotWindow* FindPlotWindow(int32_t id, int32_t& foundId) { return nullptr; }
    virtual void ShowError(const std::string& text, const char* caption) {}
    // Refreshes the settings dialog of the notice's kind.
    virtual void RefreshDialogFor(const DiagChange& c) {}
    // Draws the diagram of a printed page.
    virtual DiagError DrawPrintedPage();
    void Notify(uint32_t change);

private:
    bool FitRounded() const { return !(options & DPO_ExactLimits); }
    Axis* TypeAxis(int direction, int group) const;
    bool LinkCommand(Axis& a, int axis, int32_t value);

    DiagWindow& window_;
};
