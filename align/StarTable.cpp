// Star tables: detection of several colours into one table, the list a
// table gives back, and synthetic stars painted from a table.
#include "align/StarTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "align/StarDetectSettings.h"
#include "align/StarImagePlane.h"
#include "align/StarList.h"
#include "align/StarPlane.h"
#include "align/StarRecord.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"

namespace {

// Index 0 is the column and index 1 the row, so Cell(table, 2, 7) is the third column of the
// eighth row. The address is read as a double, so the table must already hold doubles; callers
// either create it that way or convert a copy first.
double* Cell(Arry& table, uint32_t column, uint32_t row)
{
    const uint32_t index[2] = {column, row};
    return reinterpret_cast<double*>(table.ElemAddress(index, 1));
}

// A parameter truncated to an int field (saturating; NaN gives 0).
int32_t IntField(double v)
{
    // NaN has to be caught first: clamp would pass it through, and casting NaN to an integer is
    // undefined. Clamping before the cast does the same for large values, so 3.9 gives 3, -3.9
    // gives -3 and 1e12 gives 2147483647.
    if (std::isnan(v))
        return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), double{INT_MIN}, double{INT_MAX}));
}

// The stars of one colour of image in plane coordinates (pixels, 16-bit
// amplitudes, the scan order); empty when the plane is empty.
std::vector<StarRecord> DetectColour(const Arry& image, int32_t formatWord, int colour,
                                     const StarDetectSettings& settings)
{
    const bool mosaic = (formatWord & kFormatBayer) != 0;
    // The green of a mosaic is the mean of both of its green sites.
    const int plane = mosaic && colour == 1 ? kPlaneGreenMean : colour;
    ColourPlaneIter iter;
    StarPlane starPlane;
    std::vector<StarRecord> stars;
    // A plane that cannot be extracted gives the same empty result as a plane without stars, so
    // callers handle both alike.
    if (!ExtractStarPlane(image, formatWord, plane, nullptr, iter, starPlane))
        return stars;
    StarList list;
    list.settings = settings;
    const int32_t n = list.Detect(starPlane, true);
    // A negative result from Detect reserves nothing and skips the loop, again leaving the vector
    // empty.
    stars.reserve(static_cast<size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i)
        stars.push_back(list.Star(i));
    return stars;
}

// The row within radius of star, searched outward from row `from`
// (alternately after and before it); -1 when none.
int32_t NearestRowFrom(Arry& table, int32_t rows, int32_t from, const StarRecord& star, double radius)
{
    // Squared distances are compared, and strictly, so a radius of 0 matches nothing, not even a
    // star at the same position. A NaN coordinate never matches either.
    const double limit = radius * radius;
    const auto near = [&](int32_t r) {
        const double dx = *Cell(table, 0, uint32_t(r)) - star.x;
        const double dy = *Cell(table, 1, uint32_t(r)) - star.y;
        return dx * dx + dy * dy < limit;
    };
    // Needs at least one row, otherwise the clamp bounds would be reversed. The caller passes the
    // row of its last match, because both lists run in scan order and the next partner is usually
    // close by.
    from = std::clamp(from, 0, rows - 1);
    if (near(from))
        return from;
    // With 8 rows and from = 5 the rows are tried as 5, 6, 4, 7, 3, 2, 1, 0. The first row within
    // the radius wins, which is nearest in row order and not necessarily in distance.
    for (int32_t k = 1; k < rows; ++k) {
        if (from + k < rows && near(from + k))
            return from + k;
        if (from - k >= 0 && near(from - k))
            return from - k;
        // Both ends have been passed, so larger steps cannot reach another row.
        if (from + k >= rows && from - k < 0)
            break;
    }
    return -1;
}

} // namespace

void WriteStarColumns(Arry& table, int32_t row, int32_t column, const StarRecord& record)
{
    // The order of these values is the column layout that FromTable and PaintStars rely on:
    // amplitude at offset 0 and FWHM at offset 1 of each colour's block.
    const double values[5] = {record.amplitude, record.fwhm, record.eccentricity, record.angle,
                              record.deformation};
    for (int k = 0; k < 5; ++k)
        *Cell(table, uint32_t(column + k), uint32_t(row)) = values[k];
}

int32_t FindStarsInArray(Arry& table, const Arry& image, const FindStarsParams& params,
                         const StarDetectSettings* given, int32_t formatWord)
{
    // Tested before the table is freed, so a result of -1 leaves the caller's table as it was.
    if (image.Rank() != 2)
        return -1;
    const double* p = params.value;
    const int32_t mode = IntField(p[0]);
    StarDetectSettings settings;
    if (given) {
        settings = *given;
    } else {
        settings.fitRadius = IntField(p[3]);
        settings.medianRadius = IntField(p[2]);
        settings.threshold = p[4];
        settings.maxStars = IntField(p[1]);
        settings.planeMask = mode & 7;
    }
    // An empty colour mask means all three colours.
    const int colours = (settings.planeMask & 7) ? (settings.planeMask & 7) : 7;
    const double otherThreshold = p[5] > 0.0 ? p[5] : p[4] / 2.0;

    // The order decides which colour can become the reference. Mode 0x13, for example, selects red
    // and green with blue first: the order is blue, green, red, blue is skipped as not selected,
    // and green is searched first.
    int order[3] = {0, 1, 2};
    if (mode & 0x8) {
        order[0] = 1, order[1] = 0, order[2] = 2;
    } else if (mode & 0x10) {
        order[0] = 2, order[1] = 1, order[2] = 0;
    }

    table.Free();
    int32_t rows = 0;
    int reference = -1;
    std::vector<int> searched; // colours searched after the reference
    std::vector<int> empty;    // colours searched before it, to try again
    bool first = true;
    for (int colour : order) {
        if (!(colours & (1 << colour)))
            continue;
        StarDetectSettings s = settings;
        // Only the first selected colour uses the main threshold, whether or not it finds stars.
        // With the defaults that is 2, and the later colours use 1.
        if (!first)
            s.threshold = otherThreshold;
        first = false;
        if (reference < 0) {
            const std::vector<StarRecord> stars = DetectColour(image, formatWord, colour, s);
            if (stars.empty()) {
                empty.push_back(colour);
                continue;
            }
            reference = colour;
            rows = static_cast<int32_t>(stars.size());
            const int32_t extents[2] = {kStarTableColumns, rows};
            table.InitN(ArryElemType::Double, 2, extents);
            // The zeros matter: an amplitude of 0 marks a colour in which the star was not found,
            // and the filling step at the end tests for exactly that.
            table.FillZero();
            for (int32_t r = 0; r < rows; ++r) {
                *Cell(table, 0, uint32_t(r)) = stars[size_t(r)].x;
                *Cell(table, 1, uint32_t(r)) = stars[size_t(r)].y;
                WriteStarColumns(table, r, 2 + 5 * colour, stars[size_t(r)]);
            }
            // Colours that found nothing alone are searched again now that
            // there are rows to give their stars to.
            searched = empty;
            continue;
        }
        searched.push_back(colour);
    }
    if (reference < 0)
        return 0;

    const double radius = p[6];
    StarDetectSettings others = settings;
    others.threshold = otherThreshold;
    for (int colour : searched) {
        const std::vector<StarRecord> stars = DetectColour(image, formatWord, colour, others);
        // The row search for each star starts at the last match and begins again at row 0 for each
        // colour.
        int32_t last = 0;
        for (const StarRecord& star : stars) {
            const int32_t row = NearestRowFrom(table, rows, last, star, radius);
            // A star without a partner in the reference colour is dropped; the number of rows
            // stays fixed once the reference is chosen.
            if (row < 0)
                continue;
            // Only the colour's own five columns are written, so x and y remain those of the
            // reference star. If two stars match the same row, the later one replaces the earlier.
            WriteStarColumns(table, row, 2 + 5 * colour, star);
            last = row;
        }
    }
    // Where a searched colour missed a star: the reference's width, and its
    // amplitude scaled when asked.
    const uint32_t refColumn = uint32_t(2 + 5 * reference);
    for (int colour : searched) {
        const uint32_t column = uint32_t(2 + 5 * colour);
        for (int32_t r = 0; r < rows; ++r) {
            if (*Cell(table, column, uint32_t(r)) != 0.0)
                continue;
            *Cell(table, column + 1, uint32_t(r)) = *Cell(table, refColumn + 1, uint32_t(r));
            // With a factor of 0.5, a reference amplitude of 3000 fills in 1500. The cap keeps the
            // result in the 16-bit range. Without a factor the amplitude stays 0 and still marks
            // the star as missing, although its width is now set.
            if (p[7] > 0.0)
                *Cell(table, column, uint32_t(r)) = std::min(65535.0, *Cell(table, refColumn, uint32_t(r)) * p[7]);
        }
    }
    return rows;
}

int32_t StarList::FromTable(const Arry& table, int colours)
{
    // The old stars go before the table is checked, so a table of the wrong shape leaves an empty
    // list.
    FreeStars();
    count = 0;
    if (table.Rank() != 2 || table.GetDimSize(0) != uint32_t(kStarTableColumns)) {
        capacity = 0;
        return 0;
    }
    Arry values;
    // Working on a converted copy lets the table have another element type, while Cell needs
    // doubles.
    values.InitCopy(table, ArryElemType::Double, 0);
    // One below the maximum, because rows + 1 is passed on as the capacity and must not overflow.
    const int32_t rows = static_cast<int32_t>(std::min<uint32_t>(values.GetDimSize(1), INT32_MAX - 1));
    colours &= 7;
    const int used = colours ? colours : 7;
    // The number of selected colours: mask 5 gives 1 + 0 + 1 = 2. A colour that missed the star
    // still counts, so amplitudes 3000 and 0 average to 1500.
    const double share = colours ? double((colours & 1) + ((colours >> 1) & 1) + ((colours >> 2) & 1)) : 3.0;
    std::vector<StarRecord> records(static_cast<size_t>(rows));
    for (int32_t r = 0; r < rows; ++r) {
        StarRecord& s = records[size_t(r)];
        s.x = *Cell(values, 0, uint32_t(r));
        s.y = *Cell(values, 1, uint32_t(r));
        double sum[5] = {};
        for (int c = 0; c < 3; ++c) {
            if (!(used & (1 << c)))
                continue;
            for (int k = 0; k < 5; ++k)
                sum[k] += *Cell(values, uint32_t(2 + 5 * c + k), uint32_t(r));
        }
        s.amplitude = sum[0] / share;
        s.fwhm = sum[1] / share;
        s.eccentricity = sum[2] / share;
        s.angle = sum[3] / share;
        s.deformation = sum[4] / share;
        // Negated so that a brighter star has the smaller key.
        s.sortKey = -s.amplitude;
    }
    TakeStars(std::move(records), rows + 1);
    return Count();
}

bool PaintStars(const Arr2DIter& cursor, const Arry& table, const double params[3])
{
    if (table.Rank() != 2 || table.GetDimSize(0) != uint32_t(kStarTableColumns))
        return false;
    Arry values;
    values.InitCopy(table, ArryElemType::Double, 0);
    const uint32_t rows = values.GetDimSize(1);
    const int colours = (IntField(params[0]) & 7) ? (IntField(params[0]) & 7) : 7;
    const double factor = params[1];
    const double size = params[2];
    if (size == 0.0)
        return true;
    // Signed, so that an empty lane gives a last index of -1 and the box test below skips every
    // star.
    const int64_t width = static_cast<int64_t>(cursor.Lane(0).count);
    const int64_t height = static_cast<int64_t>(cursor.Lane(1).count);
    Arr2DIter at = cursor;
    const double ln16 = std::log(16.0);
    for (uint32_t r = 0; r < rows; ++r) {
        const double x = *Cell(values, 0, r);
        const double y = *Cell(values, 1, r);
        for (int j = 0; j < 3; ++j) {
            if (!(colours & (1 << j)))
                continue;
            const double a = *Cell(values, uint32_t(2 + 5 * j), r);
            // Written as a negated comparison so that NaN is skipped too, along with colours that
            // missed the star.
            if (!(a >= 0.5))
                continue;
            const double f = *Cell(values, uint32_t(3 + 5 * j), r) * factor;
            // A negative size is a fixed diameter in pixels, -10 giving a radius of 5. A positive
            // one counts in widths: size 3 with F = 4 gives 6.
            const double d = size < 0.0 ? -size / 2.0 : size / 2.0 * f;
            // The coordinates must be finite before the box limits are cast to integers, and f
            // must not be 0 because the profile divides by its square.
            if (!(d > 0.0) || !std::isfinite(x) || !std::isfinite(y) || !(f != 0.0))
                continue;
            // The box holds the whole pixels within d, clipped to the image: x = 10.3 and d = 2
            // give columns 9 to 12.
            const double p0 = std::max(std::ceil(x - d), 0.0), p1 = std::min(std::floor(x + d), double(width - 1));
            const double q0 = std::max(std::ceil(y - d), 0.0), q1 = std::min(std::floor(y + d), double(height - 1));
            if (p0 > p1 || q0 > q1)
                continue;
            for (int64_t q = int64_t(q0); q <= int64_t(q1); ++q)
                for (int64_t pc = int64_t(p0); pc <= int64_t(p1); ++pc) {
                    const double dx = x - double(pc), dy = y - double(q);
                    const double d2 = dx * dx + dy * dy;
                    if (!(d2 < d * d))
                        continue;
                    double* element = reinterpret_cast<double*>(at.SetPos(uint32_t(pc), uint32_t(q)));
                    dRGB16Pixel pixel = dRGB16Pixel::FromElement(element);
                    // The factor ln 16 makes F the full width at half maximum: at distance F / 2
                    // the exponent is -ln 16 / 4, which is a factor of 1/2. An amplitude of 1000
                    // with F = 4 thus adds 500 at 2 pixels.
                    const double sum = double(pixel.word[j]) + a * std::exp(-ln16 * d2 / (f * f));
                    pixel.word[j] = static_cast<uint16_t>(std::min(65535.0, std::trunc(sum)));
                    pixel.StoreTo(element);
                }
        }
    }
    return true;
}
