// One run of the stacking pipeline over an image list, headless through the
// step machines the windows drive: the master opened and its stars found,
// the alignment job, one sigma-clipping stack job and its result written as
// FITS, each timed, with the peak memory and, when the generator's truth
// file lies beside the list, the alignment error against it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    double cpuSeconds = 0.0; // the timed run's, all threads
    double peakMegabytes = 0.0;
    // Per frame the mean of |found - true| over a 16 x 16 grid of points.
    bool hasTruth = false;
    bool hasStarTruth = false; // the truth file names the generator's sky: its stars are the frames'
    int measured = 0; // frames with a truth and an alignment
    int unmatched = 0; // frames with a truth but no alignment
    double meanError = 0.0;
    double worstError = 0.0;
    // Per frame: the fitted transform's grid error (as above) and the error
    // of the transform as the stack's resampler applies it to the pixels:
    // noise-free stars placed by the truth, resampled through the entry,
    // their centroids against the master positions (RMS and worst).
    struct FrameError {
        std::string file;
        double degrees = 0.0, fit = 0.0, applied = 0.0, appliedWorst = 0.0;
        double resampling = 0.0; // RMS against the entry's own transform
        int stars = 0;
    };
    std::vector<FrameError> frameErrors;
    // Over the frames with a figure (withFigure of them): a frame none of
    // whose probe stars could be measured has none.
    double meanApplied = 0.0, worstApplied = 0.0, worstResampling = 0.0;
    int withFigure = 0;
    // The master read as the alignment reads its frames (a grey frame's
    // samples), and its stars found in them with the default settings, each
    // timed.
    double masterLoadSeconds = 0.0, detectSeconds = 0.0;
    double detectMedianSeconds = 0.0; // the same detection repeated, median
    // The same read repeated, and the read through the document (packed
    // pixels, the document's image) for comparison: medians.
    double loadMedianSeconds = 0.0, documentLoadMedianSeconds = 0.0;
    // The master's stars found with the cap lifted, against the generator's
    // catalogue: isolated unsaturated stars by their matched-filter SNR
    // (over the sky's noise where they stand),
    // found, centroid RMS and the Cramer-Rao bound of the centroid (RMS of
    // the bin's stars), both as 2-D distances.
    struct RecallBin {
        double low = 0.0, high = 0.0;
        int stars = 0, found = 0;
        double centroidRms = 0.0, bound = 0.0;
    };
    std::vector<RecallBin> recall;
    int recallStars20 = 0, recallFound20 = 0; // the isolated stars above SNR 20, and those found
    // The master's stars were looked for (with and without the cap); the
    // counts against the catalogue only when the list has the generator's
    // truth (hasTruth): another sky's list has no catalogue to count against.
    bool detectionMeasured = false;
    double detectAllSeconds = 0.0;
    int detectedAll = 0, hotAsStars = 0, unexplained = 0;
    int cappedHot = 0, cappedUnexplained = 0; // the same in the capped list
    // The master's trail (the trails kind): stars of SNR 50 and more 3 to
    // 8 px beside it, of SNR 200 and more on it, and those found.
    bool hasMasterTrail = false;
    int besideTrailStars = 0, besideTrailFound = 0, onTrailStars = 0, onTrailFound = 0;
    // The isolated stars above SNR 20 with a hot pixel within 2 FWHM, those
    // found with the cap lifted, and the RMS of their centres (2-D).
    int besideHotStars = 0, besideHotFound = 0;
    double besideHotRms = 0.0;
    // The frame with the satellite trail: its file, rating, whether the
    // alignment marked it and the stack took it; its stars (default
    // settings) and those of them within 3 px of the trail; the stack's
    // pixels on the trail (within 1 px of its line, off the master's stars)
    // against those 6 to 20 px beside it: the difference of their means and
    // the standard deviation of each (both within five robust noises of the
    // median), in the result's units.
    bool hasTrail = false, trailAligned = false, trailMarked = false, trailStacked = false;
    std::string trailFile;
    double trailRating = 0.0;
    int trailStars = 0, trailStarsOnIt = 0, trailPixels = 0;
    double trailExcess = 0.0, trailNoiseOn = 0.0, trailNoiseBeside = 0.0;
    // The capped list (default settings) over a 4 x 4 grid of cells: its
    // count and the fewest and most stars of a cell.
    int capped = 0, cappedCellMin = 0, cappedCellMax = 0;
    // Parallel regions of each phase (master load and stars, alignment,
    // pass 1, pass 2, result), those of them run by more than one thread,
    // and the different threads that ran any region in the whole process.
    static constexpr int kPhases = 5;
    uint64_t phaseRegions[kPhases] = {}, phaseTeams[kPhases] = {};
    uint64_t regionThreads = 0;
    // The largest resident set within each phase.
    double phasePeak[kPhases] = {};
    // The CPU time (all threads) and the minor page faults of each phase.
    double phaseCpu[kPhases] = {};
    uint64_t phaseFaults[kPhases] = {};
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
    // Per frame the mean error over a grid on frames of w x h pixels, and
    // the error of the applied transform.
    void MeasureAlignment(const class ImageList& list, int32_t w, int32_t h, PipelineFigures& out) const;
    // Recall, false stars and centroids of the master's detection in its
    // samples (source); master is its packed image.
    void MeasureDetection(const class Arry& master, const struct PlaneSource& source, const class StarList& capped,
                          int32_t formatWord, PipelineFigures& out) const;
    // The trail frame's figures (see PipelineFigures) from the aligned list,
    // the stack's own list of its frames and its result; doc reads the
    // trail frame.
    void MeasureTrail(class ImageDocument& doc, const class ImageList& list, const class ImageList& stacked,
                      const class Arry& result, const struct StarDetectSettings& settings, int32_t formatWord,
                      PipelineFigures& out) const;
    // The master's read as the frames' and through the document, repeated.
    static void MeasureMasterLoad(class ImageList& list, PipelineFigures& out);

    std::string listPath_;
    bool cold_ = false;
};
