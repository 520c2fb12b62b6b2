// The result window's decisions at the ends of a stack's passes, without a
// screen: the sigma export and interpolation loop after the first sigma
// pass, the spread-clipping loop of mean-deviation clipping, intermediate
// images, and the finish (combination with the master, export, the result
// installed) or the discard. Dialogs, boxes and windows go through the host.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/ProgressInfo.h"
#include "imagedoc/StackJob.h"

class ImageDocument;
class ImageList;
class StackAccumulator;

inline constexpr const char* kMixedClippingText =
    "Bei gemischter Addition von RGB- und Bayer-Bildern kann kein Sigma-Clipping durchgeführt werden!";
inline constexpr const char* kMixLimitsOrderText = "Die Obergrenze muss über der Untergrenze liegen!";
inline constexpr const char* kNotAllPixelsFixed = "Nicht alle ausgewählten Pixel konnten korrigiert werden!";
inline constexpr const char* kPixelInterpolationCaption = "Pixel-Interpolation";
inline constexpr const char* kSigmaInterpolationProgress = "Sigma-Interpolation:";
inline constexpr const char* kImageErrorCaption = "Fehler bei der Bilderzeugung:";
inline constexpr const char* kEmptyStackImageText = "Das Bild enthält keine Daten!";
// A Bayer drizzle whose frames covered the mosaic's phases unevenly.
inline constexpr const char* kDrizzleQualityCaption = "Bayer-Drizzling:";
inline constexpr const char* kDrizzleQualityText =
    "Achtung: Die Drizzle-Korrektur der %d Bilder ohne Interpolation\n    ist von eingeschränkter Qualität (%d%%)!";

// "Bildaddition abgebrochen: " with the failure's own text; the memory text
// for an allocation failure or a failure without a text.
std::string StackFailureText(std::exception_ptr error);

// The sigma dialog's values, kept from one stack to the next.
struct SigmaExportSettings {
    int32_t showSigma = 0;
    double scale = 1.0;
    int32_t relativeExport = 0;   // sigma / mean instead of sigma
    int32_t interpolate = 0;
    double threshold = -1.0;      // below 0: taken from the kappa at the first use
    int32_t relativeCriterion = 0;
    double brightLimit = 5.0;
};

// The spread-clipping dialog's values: the limits in percent and the job
// flags: StackJobIterate and StackJobShowEachPass.
struct SpreadClipValues {
    double upper = 0.0;
    double lower = 0.0;
    int flags = 0;
};

// The mix dialog's values: limits as shown (/ 256), the ratio, the test image.
struct MixDialogValues {
    double low = 0.0;
    double high = 0.0;
    double weight = 1.0;
    bool testImage = false;
};

class StackResultHost {
public:
    virtual ~StackResultHost() = default;
    virtual void ErrorBox(const std::string& caption, const std::string& text) = 0;
    virtual void InfoBox(const std::string& caption, const std::string& text) = 0;
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // A visible image window with text that takes image and the job's frame
    // list; a failure is reported there and skipped here.
    virtual void ShowIntermediate(const std::string& text, Arry&& image, const ImageList& frames) = 0;
    // False when closed with "Abbrechen".
    virtual bool AskSigmaExport(SigmaExportSettings& settings) = 0;
    // A progress dialog with that caption for a computation between two
    // questions; null shows none.
    virtual std::unique_ptr<ProgressInfo> OpenProgress(const char* caption) { return nullptr; }
    // 0 cancel, 1 OK, 2 show the intermediate result (not after a skip).
    virtual int AskSpreadClipping(bool skipped, SpreadClipValues& values) = 0;
    // 0 cancel, 1 OK, 2 estimate the ratio.
    virtual int AskMixLimits(MixDialogValues& values) = 0;
    // The source window keeps the Mix values of a combination.
    virtual void KeepMixValues(const ImageList& list) = 0;
    // The export of the sums (stack option 0x200).
    virtual void ExportStack(const StackAccumulator& stack, int32_t offset, double level,
                             const std::string& text) = 0;
    // The finished stack: the result window takes the image, its text and
    // the frame list, is marked modified, shown and focused.
    virtual void InstallResult(const std::string& text, Arry&& image, const ImageList& frames) = 0;
    // The stack is given up: the hidden result window closes unasked.
    virtual void Discard() = 0;

    // The job's own questions.
    virtual void FileError(const std::string& fileName, const std::string& text) = 0;
    virtual bool AskConstantWeight(const std::string& fileName, int32_t& weight) = 0;
    virtual void FrameAligned(const ImageListEntry& entry, const std::string& fileName) = 0;
};

class StackPassDecisions : public StackPassEnds {
public:
    // Answers of Finish.
    enum : int { FinishDiscarded = 0, FinishDone = 1 };

    // doc is the result window's document (its texts).
    StackPassDecisions(StackResultHost& host, ImageDocument& doc);

    // A pass ended (the job's step): PassAgain, PassDiscard or PassFinish.
    int PassDone(StackJob& job) override;
    // The user skipped the rest of a mean-deviation clipping pass.
    int PassSkipped(StackJob& job);
    // The job dialog closed with code: 1 finishes the stack into the result
    // window, anything else discards it. FinishDone or FinishDiscarded.
    int Finish(StackJob& job, int code);

    void FileError(const std::string& fileName, const std::string& text) override;
    bool AskConstantWeight(const std::string& fileName, int32_t& weight) override;
    void FrameAligned(const ImageListEntry& entry, const std::string& fileName) override;

    // The sigma dialog's values of this program run.
    static SigmaExportSettings sigmaSettings;

private:
    int PassEnd(StackJob& job, bool skipped);
    void SigmaLoop(StackJob& job);
    int SpreadLoop(StackJob& job, bool skipped);
    // Shows the mean of this pass, or after a skipped pass the mean of the
    // last complete one.
    void ShowMean(StackJob& job, bool skipped);
    // Keeps the mean of the pass just completed before the next pass
    // clears the colour buffer.
    void KeepMean(StackJob& job);
    bool Interpolate(StackJob& job);
    void ShowSpread(StackJob& job);
    int FinishStack(StackJob& job);
    bool CombineWithMaster(StackJob& job);
    std::string StackText(StackJob& job) const;

    StackResultHost& host_;
    ImageDocument& doc_;
    Arry keptMean_;
    std::string keptText_;
};
