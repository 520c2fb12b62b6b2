// The fit window's way to the client's data sets: a set taken as a copy or
// kept as a reference (the active set, a numbered one, the stored number
// again, or one the user picks), the window's own two-point default data,
// and the title of a set for the window's caption.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fit/FitPorts.h"

class DDataHead;
class FitDocument;

class FitSetTransfer : public FitClient {
public:
    static constexpr const char* kChooseText = "Datensatz für den Transfer auswählen:";
    static constexpr const char* kNoTransfer = "Datentransfer nicht möglich!";
    static constexpr const char* kUnsuitable = "Der Datensatz ist nicht für Fits geeignet!";

    // activeSet answers the client's active set (-1 for none).
    FitSetTransfer(FitDocument& document, DDataHead* store, std::function<int32_t()> activeSet);

    bool SetTitle(int32_t n, std::string& title) override;
    // n: -5 own default data, -3 (and below) the user chooses, -2 the stored
    // number again, -1 the active set, else set n.
    const char* TransferDataSet(int32_t n, bool reference) override;
    const char* PutFitOnClipboard(const uint8_t* bytes, uint64_t length) override;
    // Through the window's loader (none: nothing is loaded).
    void LoadData(const char* name) override;
    void AddRecentFit(const char* name) override;
    void SetDataLoader(std::function<void(const char*)> loader) { loader_ = std::move(loader); }

private:
    void OwnDefaultData();

    FitDocument& doc_;
    DDataHead* store_;
    std::function<int32_t()> activeSet_;
    std::function<void(const char*)> loader_;
};
