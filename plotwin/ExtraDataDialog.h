// "Datenfeld" (2570): the six extra-data slots of a curve. A slot's array is
// put in from a field of a data set (copied or referenced) or of the
// clipboard, deleted, copied to the clipboard or moved out into a new data
// set; each button acts at once. A caller may ask for a slot to be chosen
// (ExtraDataRequest): OK then confirms the choice and writes the slot back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plotwin/DiagDialogBase.h"

class Arry;
class ClipboardPort;
class CrvBox;
class Curve;
class RadioGroup;
class U32Edit;
class V16Check;

struct ExtraDataRequest {
    // 0 or more: only this slot (as stored) may be chosen; negative: slot
    // -slot - 1 is preselected and every slot may be chosen.
    int32_t slot = -1;
    // 0 or more: this curve, the chooser disabled; negative: curve -curve - 1.
    int32_t curve = -1;
    // Bit 0: OK checks that the data fit the curve; bit 1: OK reads "Als
    // &Quelle auswählen" and Cancel is shown; bit 2: data put into a slot
    // make it a data field (kind 3).
    int32_t flags = 0;
};

class ExtraDataDialog : public DiagDialogBase {
public:
    static constexpr int kResource = 2570;
    static constexpr int kHelpTopic = 4445;
    enum : int {
        kCurves = 2571, kSlots = 2572, kMoveOut = 2595, kDelete = 2593, kCopy = 2594, kContent = 2596,
        kSetNumber = 2580, kSetFields = 2581, kCopyIn = 2586, kReferIn = 2587, kOnlyMatching = 2597,
        kSetText = 2598, kClipFields = 2589, kPaste = 2588, kClipText = 2599,
    };

    ExtraDataDialog(QWidget* parent, Diagram* d, const std::string& caption, ExtraDataRequest* request);
    ~ExtraDataDialog() override;

    void SetupWindow() override;
    bool CanClose() override;
    void HandleCommand(int id, int code, QObject* sender) override;
    void LoadControls() override;
    bool StoreControls() override { return true; }

    Curve* CurrentCurve() const { return curve_; }
    // The slot chosen, as the buttons show it.
    int ShownSlot() const;
    // The field masks of the two sources as last examined.
    uint32_t SetMask() const { return setMask_; }
    uint32_t ClipMask() const { return clipMask_; }

protected:
    bool event(QEvent* e) override;

private:
    void ShowSlot();
    // Reads the data set or the clipboard and offers the fields that fit.
    void Examine(bool clipboard, bool report);
    // Reads a source again into fields (owned where the source owns them);
    // false when it cannot be read.
    bool ReadSource(bool clipboard, std::unique_ptr<Arry> owned[3], const Arry* fields[3], std::string& name,
                    bool report);
    void PutIn(bool clipboard, bool refer);
    void DeleteSlot();
    void CopySlot();
    void MoveOut();

    ExtraDataRequest* request_;
    Curve* curve_ = nullptr;
    int16_t onlyMatching_ = 1;
    uint32_t setNumber_ = 1;
    uint32_t setMask_ = 0, clipMask_ = 0;
    bool examining_ = false;
    std::unique_ptr<ClipboardPort> port_;
    CrvBox* curveBox_ = nullptr;
    RadioGroup* slots_ = nullptr;
    RadioGroup* setFields_ = nullptr;
    RadioGroup* clipFields_ = nullptr;
    U32Edit* setEdit_ = nullptr;
    V16Check* onlyMatchingCheck_ = nullptr;
};

// The texts the extra-data dialogs show and ask.
constexpr const char* kExtraSourceErrorCaption = "Fehler bei der Datenauswahl:";
constexpr const char* kExtraShapeMismatch = "Die Form der Daten passt nicht zu dieser Kurve!";
constexpr const char* kExtraTransferFailed = "Datentransfer nicht möglich!";
constexpr const char* kExtraCopyFailed = "Fehler beim Kopieren der Daten!";
constexpr const char* kExtraEmptyQuestion =
    "Der gewählte Datenspeicher enthält (noch) keine Daten! Auswahl trotzdem abschließen?";

// "... k&opieren": the slot's array onto the clipboard as "Quelmo-Array";
// false with the box "Fehler beim Kopieren der Daten!".
bool CopyExtraArray(QWidget* window, ClipboardPort& port, const Arry& a);
// "... &auslagern in einen Datensatz": the user picks the field and copy or
// reference, the array goes to the client as a new set titled by format
// (with the curve's legend text); with the reference option the slot then
// shares the set's array. Returns the answer: 1 done, 0 cancelled, -1 the
// client did not take it (the box "Datentransfer nicht möglich!" shown
// unless quiet).
int MoveExtraArrayOut(QWidget* window, Diagram& d, Curve& c, int slot, const char* titleFormat, bool quietRefusal,
                      bool setKind);
