// The measurement of one star candidate: a Gauss profile on a constant
// background fitted to the window around it gives centre, amplitude, width
// and deformation; a quadratic form fitted to the core gives the elongation
// and orientation. One object serves many candidates of one plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "align/StarRecord.h"
#include "base/Arry.h"

struct StarPlane;
struct StarProfileWalks;
class LevenMarq2DFit;

class StarProfileFit {
public:
    // Window half size radius (>= 1) on a plane whose indices step by stepX
    // and stepY image pixels.
    StarProfileFit(int32_t radius, int32_t stepX, int32_t stepY);
    ~StarProfileFit();
    StarProfileFit(const StarProfileFit&) = delete;
    StarProfileFit& operator=(const StarProfileFit&) = delete;

    // Fits the candidate at (column, row) with search value peak; the plane
    // must hold the whole window. On success the record holds the star with
    // x and y as offsets in image pixels from the candidate pixel; false when
    // the candidate is no star: a line of light through the window (a
    // satellite trail, a diffraction spike), a fit that left its centre on
    // the candidate pixel in either axis, or one whose width is out of range.
    bool Measure(const StarPlane& plane, int32_t column, int32_t row, uint16_t peak,
                 StarRecord& record);

    // The variance (pixels squared, per axis) of a record's centre as its
    // fit tells it, for a detection with window half size radius: the fit's
    // mean squared residual over the squared amplitude, times 2/pi (what a
    // Gaussian profile's centre varies by on noise of that variance). It
    // holds the sky's noise for a faint star, its own light's for a bright
    // one and the misfit of a blended neighbour. 0 for a record without fit.
    static double CentreVariance(const StarRecord& record, int32_t radius);

private:
    // The values of a window array.
    static double* Doubles(const Arry& a) { return reinterpret_cast<double*>(a.Data()); }
    // The fit of the window as it stands (a line's light taken out of it;
    // along, when given, the line it was taken out along) into record.
    struct AlongLine;
    bool FitWindow(const StarPlane& plane, uint16_t peak, bool crossed, const AlongLine* along, StarRecord& record);
    // The window's sky (the median of its border) and noise (from their
    // spread, at most planeNoise when that is above 0), which the tests
    // before the fit read.
    void MeasureBorder(double planeNoise);
    // True when light crosses the window from border to border through the
    // candidate at least half as bright as the candidate's light (peak over
    // the border's sky): a line, whose centre along it no fit can tell.
    bool CrossedByLine(double peak);
    // The light of the three border pixels about each border place over
    // the border's sky, and the light-weighted place (window element
    // indices) of the five about place k.
    void RingLights(std::vector<double>& ring) const;
    void RingPlace(size_t k, double& i, double& j) const;
    // Takes a line of light crossing the window (a satellite trail) out of
    // it by its profile across; false, the window untouched, without one
    // (or with one far fainter than the candidate's peak).
    bool RemoveLine(double peak);
    // Subtracts the line's profile (each strip's median over the sky)
    // within its reach, keeping it per element.
    void TakeOutLine();
    // True when the candidate's light stands out of the line taken out;
    // false on the line's ridge, where the light taken out is no measure.
    bool StandsOutOfLine() const;
    // The line through the window as the plane shows it along both sides
    // of the candidate: the direction whose light is highest there, then
    // straightened through where its light lies across it; false where the
    // plane holds too little of it.
    struct AlongLine {
        double ux = 1.0, uy = 0.0; // its direction in plane columns and rows
        double width = 0.0;        // its FWHM across, plane pixels
        double shift = 0.0;        // the candidate's light's peak along it from the pixel judged
        int32_t fromX = 0, fromY = 0; // the pixel judged from the candidate pixel
        double middle = 0.0;          // the line's middle across it from the pixel judged
        bool dash = false; // a dash of a line, ending beside the candidate: its light lies on part
                           // of the track along it, not on most of each side
    };
    bool LineDirection(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line);
    // The line through the candidate pixel (column, row), or else through
    // the brightest of its eight neighbours: a line a pixel wide may run
    // beside the candidate, which the median-smoothed copy's maximum puts
    // on the star's side of it. Sets the line's fromX and fromY.
    bool FindLine(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line);
    // A faint line through the candidate pixel (column, row), or else
    // through the brightest of its eight neighbours, that no pixel of the
    // window's border shows: its light summed along it on both sides stands
    // out of the sky and of the other directions (see
    // StarProfileOnLine.cpp). Sets the line's direction and fromX, fromY.
    bool FaintLineThrough(const StarPlane& plane, int32_t column, int32_t row, double peak, AlongLine& line);
    // The same without asking the window's border: a line the border shows
    // too faintly along the plane for LineDirection to follow (only for a
    // candidate no brighter than such a line's stars).
    // With dashes, also a dash of a faint line that ends beside the
    // candidate (the trail of a blinking satellite).
    bool FaintLineNear(const StarPlane& plane, int32_t column, int32_t row, double peak, AlongLine& line,
                       bool dashes = false);
    bool FaintLineFrom(const StarPlane& plane, int32_t column, int32_t row, bool dash, AlongLine& line);
    // The noise of a box sum along a line whose sums stand at level (the
    // sky's noise and the line's light's own, that per ADU from the plane's
    // sky; see StarProfileOnLine.cpp).
    double BoxNoise(const StarPlane& plane, double level) const;
    // The first, rough test of StandsOutAlongLine in the direction (ux, uy)
    // (alongNoise: the line's own, whose sums along it show their noise).
    bool RoughlyStandsOut(const StarPlane& plane, int32_t column, int32_t row, double ux, double uy,
                          bool alongNoise);
    // True when the candidate on a line stands out of the line's own light
    // and noise measured along it on both sides beyond the star's reach,
    // and its light is compact along the line (see StarProfileOnLine.cpp);
    // sets the line's shift.
    bool StandsOutAlongLine(const StarPlane& plane, int32_t column, int32_t row, AlongLine& line);
    // Takes the line out of the window by the median of the plane's values
    // along it beyond the star's reach, element by element.
    void TakeOutLineAlong(const StarPlane& plane, int32_t column, int32_t row, const AlongLine& line);
    // Takes a narrow line out, whose light changes across it within a
    // pixel: by the medians of the plane's pixels beside the star along it
    // at the same distance across, between the nearest two of them.
    void TakeOutNarrowLine(const StarPlane& plane, int32_t column, int32_t row, const AlongLine& line);
    // Leaves the values out of the fit where the line taken out along it is
    // not known to its noise (see StarProfileOnLine.cpp).
    void MaskLine();
    // Marks the peaks that stand far above the median of their neighbours
    // (a hot pixel or a cosmic ray's hit), which would draw the first fit
    // away from the star; the candidate pixel itself stays.
    void MaskOutliers();
    // True when a fitted centre offset (in x, else in y) is no measurement:
    // left on the candidate pixel by a fit that made no step there, or held
    // at the window's edge by the constraint.
    bool Unmoved(double centre, bool inX) const;
    // True when the window's values mirror about its middle column (inX) or
    // row.
    bool Mirrored(bool inX) const;
    // The profile fit on the window as it stands, from the start values in
    // p; false when the fit threw.
    bool FitProfile(double* p, double& chi2);
    // The fitted profile at window element (i, j).
    double ModelAt(const double* p, int32_t i, int32_t j) const;
    // Its exponential factor exp(-r²/p4²) there, taken from the fit's walks
    // where one evaluated it at p (kept, from walks_->Find(p)).
    double ProfileExp(const double* kept, const double* p, int32_t i, int32_t j) const;
    // Marks the window's spikes under the fit p (see Measure): their values
    // become NaN, which the next fit passes over; the number marked.
    int MaskSpikes(const double* p);
    // The marked values replaced by the profile p, for the shape measures.
    void FillMasked(const double* p);
    // Eccentricity and angle from the core of the fitted profile; false when
    // the core is no ellipse (the star is discarded).
    bool MeasureShape(const double* p, StarRecord& record);
    // Eccentricity and angle from the weighted moments of the window.
    bool WeightedShape(const double* p, StarRecord& record);

    int32_t radius_;
    int32_t side_;
    int32_t stepX_, stepY_;
    double deformScale_;
    Arry x_, y_, window_;
    Arry coreX_, coreY_, core_;
    // The profile's exponential factors of the fits' last walks, by their
    // parameters (the model callbacks' user data).
    std::unique_ptr<StarProfileWalks> walks_;
    // The fit's engine on the window and its parameters.
    std::unique_ptr<LevenMarq2DFit> fit_;
    double fitParams_[5] = {};
    std::vector<int32_t> masked_;        // window elements a spike took
    std::vector<int32_t> border_;        // the border's elements, once around
    std::vector<int32_t> rising_;        // elements above the border's noise
    double borderSky_ = 0.0, borderNoise_ = 0.0;
    // Whether a line beside the candidate, brighter than it, crosses the
    // window (set by RemoveLine, also where it does not take the line out).
    bool lineBeside_ = false;
    // The light of the brighter of two opposite places of the border over
    // its sky, the fainter of a pair (set by CrossedByLine).
    double crossing_ = 0.0;
    double reaching_ = 0.0; // the same at one place of the border alone
    std::vector<double> residual_, light_, sorted_; // per window element
    struct LineValue {
        int32_t bin;
        double value;
        int32_t element;
    };
    std::vector<LineValue> lineBins_; // the window's values by their strip along a line
    std::vector<double> lineProfile_; // per window element: the line's light taken out
    std::vector<double> lineSpread_;  // per window element: how far a narrow line's light taken out may miss it
    struct Beside {
        int32_t bin;   // of its distance across the line
        double across; // plane pixels
        double value;
    };
    std::vector<Beside> beside_; // the plane's pixels beside a star along a narrow line
};
