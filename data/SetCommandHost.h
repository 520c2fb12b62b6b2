// The questions and reports of the commands that change data sets in place
// (the Math, Filter and Analysis menus): numbers and counts with limits, the
// mean filter's parameter dialog, yes/no questions and the error boxes. The
// client implements it with its dialogs; tests script the answers.
#pragma once

#include <cstdint>

// The smoothing parameters the three smoothing commands share while the
// program runs.
struct SmoothingParams {
    int32_t halfWidth = 3;
    int32_t order = 0;       // baseline or local polynomial, 0 none
    int32_t overWidth = 0;   // extra points of the mean filter's baseline fit
    int32_t weighting = 0;   // mean filter: 0 rectangle, 1 triangle, 2 Gauss
    int32_t medianMean = 0;  // grid median: half-width of the mean over medians
};

// What the data-set commands remember between calls (never stored in the
// profile): the constants of the Math menu, one per family, and the
// smoothing parameters.
struct SetCommandMemory {
    double addend = 0.0;
    double factor = 1.0;
    double divisor = 1.0;
    SmoothingParams smoothing;
};

// Answers of the Yes/No/Cancel question.
enum class SetAnswer { Yes, No, Cancel };

class SetCommandHost {
public:
    virtual ~SetCommandHost() = default;
    // A number between lo and hi; value in and out. False unless confirmed.
    virtual bool AskNumber(const char* caption, const char* prompt, double& value, double lo, double hi) = 0;
    // A whole number between lo and hi (help topic 0: none).
    virtual bool AskCount(const char* caption, const char* prompt, int32_t& value, int32_t lo, int32_t hi,
                          int helpTopic) = 0;
    // The mean filter's dialog over n points (grid: the half-width alone);
    // the parameters in and out. False unless closed with OK.
    virtual bool AskMeanFilter(const char* caption, SmoothingParams& params, int32_t n, bool grid) = 0;
    virtual bool AskYesNo(const char* text, const char* caption) = 0;
    virtual SetAnswer AskYesNoCancel(const char* text, const char* caption) = 0;
    // The error box captioned "Fehler:".
    virtual void ShowError(const char* text) = 0;
    // The set-creation error box; null text: the out-of-memory text.
    virtual void ReportSetCreationError(const char* text) = 0;
    virtual void SetBusy(bool /*busy*/) {}
    // The windows let go of the set's arrays before they are replaced.
    virtual void AnnounceSetChange(int32_t /*set*/) {}
};
