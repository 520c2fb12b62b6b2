// The client's data input windows: opening the window of a set (or bringing
// its window up) and the set question.
#include "app/Quelmo.h"

#include <string>

#include "data/QuelmoData.h"
#include "data/WindowSetPort.h"
#include "data/xdfile.h"
#include "platform/Prompts.h"
#include "plotwin/GridFrame.h"
#include "ui/MessageBoxes.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridViewState.h"

namespace {

// Opens and restores the grid windows in which a data set is edited, and supplies the client's
// answers those windows need. OpenInputWindow turns a set number into a window: it asks when the
// number is out of range, brings up a window the set already has, or makes a new frame.
// LoadInputWindow rebuilds a window from a saved project instead. Both hand the frame the one
// ClientInputs object, through which it reaches the store, the active-set update, error boxes and
// window lookup.
class ClientInputs : public InputWindowClient {
public:
    explicit ClientInputs(Quelmo& client) : client_(client) {}
    DataSetStore& Sets() override { return client_.Sets(); }
    void SetTransferred(int32_t n) override { client_.WindowSets()->ActivateChangedSet(n); }
    void ShowSetError(const std::string& text) override { ErrorBox(&client_, text.c_str()); }
    int32_t ChooseSet(int32_t proposal) override
    {
        // The user sees set numbers from 1, the code counts from 0: proposal 2 is shown as "3",
        // and an entered "3" comes back as 2. A negative proposal offers the active set.
        std::string text = std::to_string((proposal < 0 ? client_.Sets().ActiveSet() : proposal) + 1);
        if (!AppPrompts().InputValue(&client_, "Datensatz", "Welcher Datensatz soll bearbeitet werden?", text))
            return -1;
        try {
            return std::stoi(text) - 1;
        } catch (const std::exception&) {
            // Text that is no number or too large for an int ends like a cancelled question.
            return -1;
        }
    }
    DMDIChild* InputWindow(int32_t id) override
    {
        DMDIChild* w = client_.FindChildById(id);
        // An id that belongs to a window of another kind counts as no input window.
        return w && w->Kind() == WK_DATAINPUT ? w : nullptr;
    }

private:
    Quelmo& client_;
};

}  // namespace

InputWindowClient& Quelmo::InputClient()
{
    if (!inputClient_)
        inputClient_ = std::make_shared<ClientInputs>(*this);
    return *inputClient_;
}

DMDIChild* Quelmo::OpenInputWindow(int32_t n)
{
    for (;;) {
        // With 4 sets, 0 to 3 are existing sets and 4 is allowed as the next new one; 5 or a
        // negative number leads to the question.
        if (n < 0 || static_cast<uint32_t>(n) > sets_.SetCount()) {
            n = InputClient().ChooseSet(-1);
            if (n < 0)
                return nullptr;
            continue;
        }
        // The number after the last set makes a new set.
        if (static_cast<uint32_t>(n) == sets_.SetCount() && !sets_.EnsureSet(n))
            return nullptr;
        QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(n));
        if (!set)
            return nullptr;
        if (set->inputWindowId != 0) {
            if (DMDIChild* w = InputClient().InputWindow(set->inputWindowId)) {
                w->showNormal();
                w->raise();
                // The window may be hidden in the current layer, so it joins that layer before it
                // is activated.
                AddToCurrentLayer(*w);
                ActivateChild(w);
                w->setFocus();
                return w;
            }
            // The noted id no longer leads to an input window, so it is cleared and a new window
            // is made below.
            set->inputWindowId = 0;
        }
        if (!GridFrame::Editable(*set)) {
            // With a single set there is no other to choose, so the call ends without a message;
            // otherwise n = -1 brings the question up again.
            if (sets_.SetCount() < 2)
                return nullptr;
            InputClient().ShowSetError(GridFrame::kShapeText);
            n = -1;
            continue;
        }
        const int32_t id = NextWindowId(*IdCounter(WK_DATAINPUT));
        auto* frame = new GridFrame(this, InputClient(), n, id);
        const bool matrix = (set->GetShape() & DSS_Grid) != 0;
        frame->CreateInLayer(matrix ? 640 : 320, 480, CurrentLayerIndex());
        return frame;
    }
}

// Returns null on success and otherwise the error text.
const char* Quelmo::LoadInputWindow(const GridViewState& state, xdfile& file, int32_t id,
                                    const ChildPlacement* placement, uint32_t layerWord)
{
    static constexpr const char* kBadIndex = "Formatfehler: Ungültiger Datensatzindex!";
    const int32_t setIndex = state.owner;
    QuelmoData* set = setIndex >= 0 ? sets_.GetSet(static_cast<uint32_t>(setIndex)) : nullptr;
    if (!set)
        return kBadIndex;
    QuelmoData stored;
    QuelmoData* source = set;
    // A window that was modified or out of step with its set has its own data in the project;
    // these are read and shown in place of the store's set.
    if (state.flags & (GridViewState::kNotSynced | GridViewState::kModified)) {
        if (const char* error = file.ReadDataSet(-1, stored, 0, nullptr, nullptr))
            return error;
        source = &stored;
    } else if (!GridFrame::Editable(*set)) {
        return kBadIndex;
    }
    // The set already has its window: nothing to make, and no error.
    if (set->inputWindowId != 0)
        return nullptr;
    auto* frame = new GridFrame(this, InputClient(), setIndex, id, source);
    if (placement)
        frame->CreateWithPlacement(placement, layerWord);
    else
        frame->CreateInLayer((source->GetShape() & DSS_Grid) ? 640 : 320, 480, CurrentLayerIndex());
    frame->Grid()->Grid()->SetViewState(state);
    if (state.flags & GridViewState::kModified)
        frame->StateRequest(1);
    frame->Grid()->SetSyncState((state.flags & GridViewState::kNotSynced) ? 3 : 0);
    return nullptr;
}

void Quelmo::CmInputWindow(int, int, QObject*)
{
    OpenInputWindow(-1);
}
