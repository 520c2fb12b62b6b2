// The manual alignment dialog's document: the image list walked frame by
// frame, each frame shown at a trial position against the master's
// sections, moved by hand or by search or by star matching, and taken over
// into its list entry, singly or in a limit run driven by a timer; and the
// checks of the command before the dialog opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "imagedoc/ImageComparison.h"
#include "imagedoc/ManualAlignSettings.h"
#include "stack/ImageListEntry.h"

class ImageDocument;
class ImageList;
class ImageQuestions;
struct ImageViewParams;
struct ListRowChange;

// The master star list's counts and mean shape into the list's master
// entry; false (nothing done) with a local image or without a master.
bool StoreMasterStarProperties(ImageDocument& doc);

// What the dialog needs of the image window beyond its document.
class ManualAlignHost {
public:
    virtual ~ManualAlignHost() = default;
    // List entry p's frame as a 16-bit image, dark-corrected; false with the
    // reader's text (empty when the failure was already shown).
    virtual bool LoadFrame(int32_t p, Arry& image, std::string& error) = 0;
    // The star-match settings dialog (force, mode); true with enough master stars.
    virtual bool AutoMatchSetup(bool force, int mode) = 0;
    // The system's exclamation sound.
    virtual void Beep() = 0;
    // The 1 ms one-shot timer of the limit run; its expiry calls LimitStep.
    virtual void StartTimer() = 0;
    // The image window shows list entry p (flags of ShowListImage), or its
    // own image again.
    virtual void ShowListFrame(int32_t p, uint32_t flags) = 0;
    virtual void EndListFrame() = 0;
    // Row p of the list changed (text and mark).
    virtual void RowChanged(int32_t p) {}
};

class ManualAlignment {
public:
    static constexpr const char* kWarningCaption = "Achtung:";
    static constexpr const char* kBothOptionsText =
        "Die gewählten Optionen schließen sowohl markierte als auch unmarkierte Bilder aus!";
    static constexpr const char* kTooFewStarsText =
        "Im aktuellen Bild konnten weniger als 2 Sterne wiedererkannt werden!";
    static constexpr const char* kCloseCaption = "Bildausrichtung beenden";
    static constexpr const char* kCloseText = "Anpassung des aktuellen Bildes übernehmen und Bild markieren?";
    static constexpr const char* kCommandCaption = "Bilder ausrichten:";
    static constexpr const char* kNoSectionText =
        "Achtung: Ausschnitt 1 ist nicht definiert!\nAusrichtung mit dem gesamten Bild durchführen?";

    // Run states of the limit run.
    enum RunState : int { RunOff = 0, RunToLimitFirst = 1, RunToLimit = 2, RunAutoLimit = 3, RunStopRequested = 255 };
    // Modes of ShowEntry.
    enum ShowMode : int { ShowFirst = -1, ShowRefresh = 0, ShowStepped = 1, ShowPicked = 2 };

    ManualAlignment(ImageDocument& doc, ImageQuestions& questions, ManualAlignHost& host);

    // --- The command's checks (before the dialog). ---
    // Sections 1 and 2 against the current image: false when the command
    // ends (the user said no, or a section lies wholly outside).
    static bool CheckSections(ImageDocument& doc, ImageQuestions& questions);
    // The message about sections outside the master (empty: none) and
    // whether one lies wholly outside.
    static std::string SectionMessage(const ImageDocument& doc, bool& wholly);
    // Levels and backgrounds from the view parameters while red is unset.
    static void PresetLevels(ManualAlignSettings& settings, const ImageViewParams& params, uint16_t formatWord);

    // --- The dialog's life. ---
    // The master copy, the windows (two when section 2 is defined) and the
    // first entry from the list's stored position; false without an image.
    bool Start();
    // Agrees to close (and stores the list position) or refuses.
    bool CanClose();
    // The settings back into the document's block.
    void SaveSettings();

    bool StepToNext();
    bool ShowEntry(int mode, bool redraw);
    bool TakeOver(bool mark);
    // ".., Ausrichtungsdaten unverändert lassen".
    void KeepUnchanged();
    void StarFieldMatch();
    // "&Auto-Limit" and "     ... bis &Limit:"; a running run is stopped.
    void StartAutoLimit();
    void StartLimitRun();
    void StopRun() { if (runState_ != RunOff) runState_ = RunStopRequested; }
    void LimitStep();
    // List notifications 0..5 of the list box (row = list position p).
    void ListNotify(int code, int32_t p);
    // List notification 0: the rows were dragged into a new order; the
    // list takes it and the shown entry keeps its frame at its new number.
    void ReorderRows(const std::vector<ListRowChange>& moves);
    // Recomputes all values after a change of levels, gain or method.
    void Refresh();
    // The entry's gain from the gain edit.
    void SetGain(double gain);

    ManualAlignSettings settings;
    ImageComparison& Comparison() { return cmp_; }
    const ImageComparison& Comparison() const { return cmp_; }
    int32_t ListPosition() const { return listPos_; }
    int32_t ShownEntry() const { return entry_; }
    int RunState() const { return runState_; }
    double Reference() const { return reference_; }
    int ResultCode() const { return resultCode_; }
    bool Moved() const { return cmp_.moved; }
    const std::string& Title() const { return title_; }
    double Gain() const { return gain_; }
    ImageList& List();
    const Arry& Master() const { return master_; }
    // "Vo&rschau" and "... ganz&es Bild".
    bool preview = false;
    bool previewWhole = false;
    // Set when the dialog is to close with result code 2 (new master size).
    bool closeRequested = false;

private:
    bool EntryShown() const { return entry_ >= 0; }
    void UpdatePreview(bool redraw);
    void UpdateTitle(int32_t p);
    void EndRun(bool sound);
    void RestartFromMaster();
    BayerPhase MosaicPhase() const;

    ImageDocument& doc_;
    ImageQuestions& questions_;
    ManualAlignHost& host_;
    ImageComparison cmp_;
    Arry master_;
    int32_t listPos_ = -1;
    int32_t entry_ = -1;
    int runState_ = RunOff;
    double reference_ = 0.0;
    int resultCode_ = 0;
    double gain_ = 1.0;
    std::string title_;
};
