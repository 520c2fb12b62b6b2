/*
 * Brings a client's data set into the fit document and passes fits to the clipboard.
 * TransferDataSet first turns its request number into a set index, then checks the set's shape,
 * and finally hands compact copies to the document. It returns null or an error text for the user.
 */
#include "fit/win/FitSetTransfer.h"

#include "data/ClipFormat.h"
#include "data/DDataHead.h"
#include "data/XtdClipbdFile.h"
#include "platform/QtClipboardPort.h"
#include "shell/RecentMenu.h"
#include "data/QuelmoData.h"
#include "data/d2DSet.h"
#include "fit/FitArrays.h"
#include "fit/FitDocument.h"

FitSetTransfer::FitSetTransfer(FitDocument& document, DDataHead* store, std::function<int32_t()> activeSet)
    : doc_(document), store_(store), activeSet_(std::move(activeSet))
{
}

bool FitSetTransfer::SetTitle(int32_t n, std::string& title)
{
    const QuelmoData* set = store_ && n >= 0 ? store_->GetSet(static_cast<uint32_t>(n)) : nullptr;
    if (!set)
        return false;
    title = set->Title();
    return true;
}

void FitSetTransfer::OwnDefaultData()
{
    Arry x = FitArrayOf({0.0, 1.0});
    Arry y = FitArrayOf({0.0, 1.0});
    doc_.TakeData(x, y, 4);
    doc_.BuildSimulationGrid(10);
}

const char* FitSetTransfer::TransferDataSet(int32_t n, bool reference)
{
    doc_.Data().dataCheck = -1;
    if (n == -5) {
        OwnDefaultData();
        return nullptr;
    }
    // Default data needs no store, so that request is served before this test.
    if (!store_)
        return kNoTransfer;
    int32_t k = n;
    if (n == -2)
        k = doc_.Data().setNumber;
    else if (n == -1)
        k = activeSet_ ? activeSet_() : -1;
    else if (n < -2)
        k = doc_.Questions().AskIndex(kChooseText, "Datentransfer", static_cast<int>(store_->SetCount()),
                                      doc_.Data().setNumber);
    const QuelmoData* set = k >= 0 ? store_->GetSet(static_cast<uint32_t>(k)) : nullptr;
    // Covers a cancelled choice, no active set and a number without a set alike; none counts as an
    // error.
    if (!set) {
        // Nothing chosen: the title stays, the grid gets 10 points.
        doc_.BuildSimulationGrid(10);
        return nullptr;
    }
    const bool hasData = !doc_.Data().dataX.IsEmpty();
    if (!(GetSetShape(&set->X, &set->Y, nullptr) & 0x100) || set->X.Rank() != 1) {
        if (!hasData) {
            OwnDefaultData();
            return nullptr;
        }
        // With data present, an unsuitable set is accepted only as a reference, and for n >= 0
        // only if it is the set already in use. The present data then stays.
        if (!reference || (n >= 0 && n != doc_.Data().setNumber))
            return kUnsuitable;
        doc_.SetDataSource(4);
        doc_.BuildSimulationGrid(n == -2 ? doc_.Grid().pointMode : 10);
        return nullptr;
    }
    // Read before TakeData, so that the mode in force until now can be built again below.
    const int32_t storedMode = doc_.Grid().pointMode;
    Arry x = FitCompactCopy(set->X);
    Arry y = FitCompactCopy(set->Y);
    const int32_t before = doc_.Data().setNumber;
    // Set before TakeData and put back if that fails, so an error leaves the old number.
    doc_.Data().setNumber = k;
    if (const char* error = doc_.TakeData(x, y, reference ? 1 : 0)) {
        doc_.Data().setNumber = before;
        return error;
    }
    if (n == -2 && storedMode != -1)
        doc_.BuildSimulationGrid(storedMode);
    // A copy takes the set's title, a new reference clears the description, and a repeated one
    // (-2) leaves it alone.
    if (!reference)
        doc_.SetDescription(set->Title());
    else if (n != -2)
        doc_.SetDescription("");
    doc_.UpdateTitle();
    return nullptr;
}

const char* FitSetTransfer::PutFitOnClipboard(const uint8_t* bytes, uint64_t length)
{
    // The block length has 32 bits; without this test, 2^32 + 5 bytes would be passed on as 5.
    if (length > UINT32_MAX)
        return "Nicht genug Speicher!";
    QtClipboardPort port;
    return PutClipboardBlock(port, bytes, static_cast<uint32_t>(length), nullptr, ClipCurveFit);
}

void FitSetTransfer::LoadData(const char* name)
{
    if (loader_)
        loader_(name);
}

void FitSetTransfer::AddRecentFit(const char* name)
{
    if (name && *name)
        TheRecentMenus().AddFile(RL_FIT, name);
}
