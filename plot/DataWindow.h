// The data view without Qt: a live plot of a chosen subset of the store's data
// sets in the one diagram of a printable diagram window. It keeps a selection
// word per set, rebuilds its curves from the shown sets (the curves refer to
// the sets' arrays), chooses the diagram type by itself unless fixed, takes
// the curve styles from the sets' layouts or from settings of its own, keeps
// its caption and answers the client's change notices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/DataSetStore.h"
#include "data/PlotSelection.h"
#include "plot/DiagPrnWin.h"

class ColorPalette;
struct MoveRecord;

// Option bits of the data view beside those of the printable window.
enum DataViewOption : uint32_t {
    DVO_AutoLayoutDone = 0x4,
    DVO_AutoLegend = 0x8,
    DVO_OwnTitle = 0x20,
    DVO_OwnSettings = 0x10000,
};

// The type commands, which the view keeps as its chosen diagram type.
enum DataViewTypeCommand : int32_t {
    DVT_2D = 7206,
    DVT_3D = 7207,
    DVT_Contour = 7208,
    DVT_Automatic = 7209,
};

// The set flag by which the client marks the sets a data view is to show.
constexpr uint32_t kDataViewMarkFlag = CSF_DataViewMark;

// What the view needs of its frame and of the client.
class DataViewHost {
public:
    virtual ~DataViewHost() = default;
    // The palette the data views share.
    virtual const ColorPalette& ClientPalette() const = 0;
    // Stores the shared palette and hands it to every view (notice 7).
    virtual void SetViewPalette(const ColorPalette& palette) = 0;
    // Tells every window that the display settings of set n (all: n < 0)
    // changed (notice 8).
    virtual void NotifyDisplayChanged(int32_t n) = 0;
    virtual void SelectSet(int32_t n, bool on) = 0;
    virtual void SetSetName(int32_t n, const std::string& name) = 0;
    // The frame: modified mark, caption.
    virtual void MarkModified() = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string Caption() const = 0;
    // The open settings dialogs renew captions and contents.
    virtual void RefreshDialogs() {}
    virtual bool LegendDialogOpen() const { return false; }
    virtual bool LayoutDialogOpen() const { return false; }
    virtual void PostCommand(int /*id*/) {}
    virtual bool AskYesNo(const std::string& /*text*/, const std::string& /*caption*/) { return false; }
};

class DataWindow : public PlotSelection {
public:
    static constexpr const char* kBaseTitle = "Datenansicht ";
    static constexpr uint32_t kOwnTitleSize = 80;
    // mask: the set flags of the sets to show; 0 shows none and asks for a
    // selection at set-up; -1 shows none and draws (a view being loaded).
    DataWindow(DiagPrnWin& window, DDataHead* store, DataViewHost& host, int32_t mask);

    // The set-up once the frame exists: the type, the first rebuild, the
    // selection dialog of an empty view.
    void Setup();

    Diagram& diagram() const { return window_.diagram; }
    DiagPrnWin& Printable() const { return window_; }
    uint32_t& options() const { return window_.options; }
    bool Own() const { return (window_.options & DVO_OwnSettings) != 0; }
    void Redraw() { window_.Window().Invalidate(true); }

    // ---- curves and type
    void Rebuild();
    int ChooseDiagramType();
    void UpdateTypeCommand();
    bool ApplyDiagramType(bool force);
    void ApplyCurveStyles();
    // The type command 7206-7209.
    void SetTypeCommand(int32_t id);
    int32_t typeCommand = DVT_Automatic;

    // ---- the selection
    // The data selection dialog's result.
    void ApplySelection(PlotSelection& chosen, const ColorPalette& palette, bool own);
    // code 1010 shows, 1011 hides, 1012 shows only the listed sets; the
    // number of listed sets taken.
    int SetShownSets(const int32_t* list, int count, int code);
    bool IsShown(uint32_t n) const { return (Word(n) & PSW_Selected) != 0; }
    // Shows set n (its word from its layout when newly shown); false for a
    // missing set or one of shape kind 0.
    bool ShowSet(int32_t n);
    void HideAll();
    // The store index of the set of curve i (the i-th shown set), -1 none.
    int32_t SetOfCurve(int curve);
    void SetDisplayChanged(int32_t n);
    int UpdateLegendTexts(bool fromMoves);

    // ---- titles
    void SetTitle(const std::string& text);
    void UpdateTitle(bool fromUser);
    const std::string& OwnTitle() const { return ownTitle_; }
    // The window title of a loaded view: the own title's text and the
    // caption, without a change of the option bits.
    void TakeStoredTitle(const std::string& text);

    // ---- legend and curve styles
    void ToggleLegend();
    void FreezeLegend(bool keep);
    // The set of the marked curve, -1 when no curve of a set is marked.
    int32_t FindMarkedCurveSet();
    // 7238-7240: the word bit PSW_Line, PSW_Symbols or PSW_DataLabels.
    void ToggleCurveStyle(uint32_t bit);
    bool CurveStyleChecked(uint32_t bit);
    // 7241.
    void ToggleOwnSettings();

    // The view's reaction to a change of its diagram before the printable
    // window's own.
    void DiagramChanged(const DiagChange* change);

    // ---- the client's notices 0-9; code 5 answers whether the view shows
    // the sets of the flag bits (a) with the options (b); code 4 takes the
    // end flag (a) and the set (b); code 8 the set (a); code 9 the move.
    bool Notice(int code, int32_t a, int64_t b, const MoveRecord* move);
    bool ShowsFlaggedSets(uint32_t bits, int options);

    // ---- commands of the view that act on the marked object or the sets
    void DeleteMarked();
    // A data-set object of the clipboard: null, or the error text.
    const char* PasteSet(int32_t n);
    // The refusal of a clipboard format the view cannot take (curves,
    // diagrams, plots, polynomials, arrays; data sets); null for formats it
    // pastes as a set object or as the printable window does.
    static const char* PasteRefusal(int32_t format);
    // Dropped sets: null, or the error text for sets not taken.
    const char* DropSets(const std::vector<int32_t>& sets);
    // After files were dropped: the imported sets are shown.
    void ShowImportedSets();
    // The zoom of a finished rectangle without Ctrl (exact with Shift).
    void ZoomToSelection(bool exact);

    // The legend place in the copy (into) of a conversion into a plot
    // window, from this view's legend rectangle: false when the legend is
    // hidden (the copy then shows it at (0.1, 0.9)); anchor 0 when the place
    // was worked out from the rectangle, else the view's anchor bits.
    bool ConvertedLegendPos(const Diagram& into, double& x, double& y, uint16_t& anchor);

private:
    QuelmoData* SetAt(uint32_t n) { return MoveTo(static_cast<int32_t>(n)); }
    uint32_t& WordAt(uint32_t n);
    void DeleteCurves();
    // One pass over the shown sets; the count of curves built and whether
    // the type is to be chosen anew.
    int BuildPass(bool automatic, bool& retype, bool& redraw);
    void ShowWord(uint32_t n);
    void TakeClientPalette();

    DiagPrnWin& window_;
    DataViewHost& host_;
    std::string ownTitle_;
    bool askSelection_ = false;
};

// The caption the view gives itself: base (or the own title around "%s"),
// the shown set numbers (index + 1) with their runs shortened, the title of
// a single shown set. False when the caption is to stay as it is (an own
// title without "%s" outside a user's change).
bool ComposeDataViewTitle(const std::string* ownTitle, bool fromUser, const std::vector<int32_t>& shown,
                          const std::string& singleTitle, std::string& out);
