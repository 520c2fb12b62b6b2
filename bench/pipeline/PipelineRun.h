// One run of the stacking pipeline over an image list, headless through the
// step machines the windows drive: the master opened and its stars found,
// the alignment job, one sigma-clipping stack job and its result written as
// FITS, each timed, with the peak memory and, when the generator's truth
// file lies beside the list, the alignment error against it.
#pragma once

#include <cstdint>
#include <string>

struct PipelineFigures {
    int threads = 0;
    int frames = 0;   // entries of the list, master included
    int aligned = 0;  // frames the alignment job aligned
    int stacked = 0;  // frames in the clipped pass, master included
    // The alignment's rating of the frames it aligned (master excluded):
    // how many it marked, the rating (mismatch in units) and the mean star
    // shape values that enter it.
    int marked = 0;
    double meanRating = 0.0, worstRating = 0.0;
    double meanDrift = 0.0, meanEccentricity = 0.0, meanFwhm = 0.0, meanSigma = 0.0;
    double alignSeconds = 0.0; // master read, its stars, the alignment job
    double passSeconds[2] = {0.0, 0.0};
    double resultSeconds = 0.0; // means of the sums and the FITS file
    double totalSeconds = 0.0;
    double peakMegabytes = 0.0;
    // Per frame the mean of |found - true| over a 16 x 16 grid of points.
    bool hasTruth = false;
    int measured = 0; // frames with a truth and an alignment
    int unmatched = 0; // frames with a truth but no alignment
    double meanError = 0.0;
    double worstError = 0.0;
    std::string resultPath;
    // FNV-1a of the result's pixel words, so that two builds can be seen
    // to compute the same stack.
    uint64_t resultHash = 0;
};

class PipelineRun {
public:
    // cold: the frames are put out of the system's cache before the
    // alignment and again before the stack, as a set larger than the memory
    // is read from disk; else they are read once before the clock starts.
    explicit PipelineRun(std::string listPath, bool cold = false);

    // The whole run; the error text, empty on success.
    std::string Run(PipelineFigures& out);

    // The result's file beside the list.
    static std::string ResultPath(const std::string& listPath);

private:
    // The rating figures of the aligned frames.
    static void MeasureRatings(const class ImageList& list, PipelineFigures& out);
    // Per frame the mean error over a grid on frames of w x h pixels.
    void MeasureAlignment(const class ImageList& list, double w, double h, PipelineFigures& out) const;

    std::string listPath_;
    bool cold_ = false;
};
