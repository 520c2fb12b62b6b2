// The pass-end decisions of a stack running in its result window and the
// window side of them: boxes, the sigma, spread-clipping and mix dialogs,
// intermediate windows, the finished result or the discard. The result
// window owns it beside the job from the start of the job to its end.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "imagedoc/StackJob.h"
#include "imagedoc/StackPassDecisions.h"

class BitmapView;
class StackAccumulator;

// The export of a stack's sums (option 0x200): chooses the file and its
// type and writes it. Installed by the program's save commands; without one
// nothing is exported.
using StackExporter = std::function<void(BitmapView& window, const StackAccumulator& stack, int32_t offset,
                                         double level, const std::string& text)>;
void SetStackExporter(StackExporter exporter);

class StackRun : public StackResultHost {
public:
    // source receives the Mix values; the job's own questions go to
    // jobEnds (the job's pass ends in the windows).
    StackRun(BitmapView& result, BitmapView* source, StackPassEnds& jobEnds);
    ~StackRun() override;

    // The pass-end protocol on job: -5 a pass ended, -6 a pass was skipped
    // (17 another pass, 16 discard, 0 finish); 1 the job dialog closed
    // normally (1 when the stack is finished), another code discards it.
    int PassDone(StackJob& job, int what);

    void ErrorBox(const std::string& caption, const std::string& text) override;
    void InfoBox(const std::string& caption, const std::string& text) override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void ShowIntermediate(const std::string& text, Arry&& image, const ImageList& frames) override;
    bool AskSigmaExport(SigmaExportSettings& settings) override;
    std::unique_ptr<ProgressInfo> OpenProgress(const char* caption) override;
    int AskSpreadClipping(bool skipped, SpreadClipValues& values) override;
    int AskMixLimits(MixDialogValues& values) override;
    void KeepMixValues(const ImageList& list) override;
    void ExportStack(const StackAccumulator& stack, int32_t offset, double level, const std::string& text) override;
    void InstallResult(const std::string& text, Arry&& image, const ImageList& frames) override;
    void Discard() override;
    void FileError(const std::string& fileName, const std::string& text) override;
    bool AskConstantWeight(const std::string& fileName, int32_t& weight) override;
    void FrameAligned(const ImageListEntry& entry, const std::string& fileName) override;

private:
    BitmapView& view_;
    QPointer<BitmapView> source_;
    StackPassEnds& jobEnds_;
    StackPassDecisions decisions_;
};
