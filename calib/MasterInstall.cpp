// Setting a master's data and description, the dark as a correction target,
// and handing the dark and the bad-pixel map to an image-file iterator.
#include "calib/MasterSet.h"

#include "base/Arr2DIter.h"
#include "base/Errors.h"
#include "calib/MasterHost.h"
#include "calib/MasterQuestions.h"
#include "image/ImageDataFormat.h"
#include "image/ImageFileIter.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <new>

namespace {

// Fills masters with pixel data and connects the dark and the bad-pixel map to an image-file
// iterator. SetMasterFromArray replaces only the image; FinishMasterImport then settles weight,
// description and flags before installing. PrepareDarkForAdding uses the same replacement to
// create a black dark. The iterator receives a pointer to the dark held by this set, so that dark
// must stay in place while the iterator uses it.
const char kInstallErrorCaption[] = "Fehler bei der Bilderzeugung:";

// Elements of the image rewritten as colour pixels: 24-bit colour values
// (format 0) or grey 8.8 values (format 2).
void ConvertElements(Arry& image, int format)
{
    ForEachDoubleElement(image, [format](double* e) {
        // The value is read out first because StoreTo overwrites the same element with the pixel.
        const double value = *e;
        dRGB16Pixel p;
        if (format == 0) {
            p = PackedRgb8Pixel(value);
        } else {
            const uint16_t v = Grey88ToU16(value);
            p = dRGB16Pixel(v, v, v);
        }
        p.StoreTo(e);
    });
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts are needed because std::tolower is undefined for negative values, which a signed
    // char gives for umlauts.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool MasterSet::SetMasterFromArray(int kind, const Arry& source, uint32_t copyMode, int format)
{
    MasterFrame& rec = GetMaster(kind);
    try {
        // Built aside and swapped in at the end, so an exception leaves the old image untouched.
        Arry image;
        if (copyMode & ArryCopyMode::Share)
            image.Assign(source, copyMode);
        else
            image.InitCopy(source, ArryElemType::Double, copyMode);
        // A negative format asks for detection; afterwards only formats 0 and 2 are rewritten, and
        // others keep their elements as they are.
        if (format < 0)
            format = GuessImageDataFormat(image);
        if ((format == 0 || format == 2) && !(copyMode & ArryCopyMode::ShapeOnly))
            ConvertElements(image, format);
        rec.image.Swap(image);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const ArryError&) {
    }
    questions_.Error(MasterKindText(kind, "Nicht ausreichend Speicher verfügbar!\nDas Master-%s wird abgeschaltet."),
                     kInstallErrorCaption);
    SetMasterEnabled(kind, 0);
    return false;
}

bool MasterSet::FinishMasterImport(int kind, const char* name, int mode, int32_t weight)
{
    MasterFrame& rec = GetMaster(kind);
    // A negative weight leaves the master's present weight unchanged.
    if (weight >= 0)
        rec.weight = weight;
    if (name) {
        rec.description = name;
    } else if (rec.flags & MasterFrame::kFileBacked) {
        const size_t slash = rec.path.find_last_of("/\\");
        const std::string fileName = slash == std::string::npos ? rec.path : rec.path.substr(slash + 1);
        if (SameNameIgnoringCase(rec.description, fileName))
            rec.description.clear();
    }
    // The low two bits choose the raw mark: 0 clears it, 1 sets it, 2 decides by the diagonal, 3
    // leaves it alone. Mode 10 thus tests the diagonal and also passes the 8 bit on to
    // InstallMaster. A flat is treated as 0.
    const int raw = kind == MasterKind::Flat ? 0 : (mode & 3);
    if (raw == 0) {
        rec.flags &= ~MasterFrame::kRawMark;
    } else if (raw == 1) {
        rec.flags |= MasterFrame::kRawMark;
    } else if (raw == 2) {
        if (DiagonalGreyCount(rec.image) >= 1)
            rec.flags |= MasterFrame::kRawMark | MasterFrame::kGrey;
        else
            rec.flags &= ~MasterFrame::kRawMark;
    }
    rec.flags &= ~MasterFrame::kFileBacked;
    InstallMaster(kind, (mode & 8) != 0, 1);
    return true;
}

MasterFrame* MasterSet::PrepareDarkForAdding(const Arry* shape)
{
    // An enabled dark that passes the check is kept for further adding; otherwise a black one of
    // the given or current shape takes its place.
    if (!(params_.correctionFlags & kDarkOn) || CheckMaster(MasterKind::Dark, false) <= 0) {
        if (!shape)
            shape = state_.current;
        // Format 1 avoids both detection and conversion, as only the shape is taken over and the
        // elements are filled below.
        if (!shape || shape->IsEmpty() || !SetMasterFromArray(MasterKind::Dark, *shape, ArryCopyMode::ShapeOnly, 1))
            return nullptr;
        Arr2DIter it;
        it.Init(&dark.image);
        // The loop body runs before Step, so an iterator without elements must be excluded first.
        if (!it.Done())
            do
                SetElementBits(reinterpret_cast<double*>(it.Ptr()), dRGB16Pixel::kBlackBits);
            while (it.Step());
        dark.DropScaled();
        dark.description.clear();
        dark.flags &= ~MasterFrame::kRawMark;
        // With weight 0 the black start image does not count as a frame.
        dark.weight = 0;
    }
    // Cleared for a reused dark as well, since the image handed out for adding will no longer
    // equal its file.
    dark.flags &= ~MasterFrame::kFileBacked;
    return &dark;
}

bool MasterSet::SetRawDark(ImageFileIter& iter, bool force)
{
    // Cleared first, so an iterator used before does not keep an old dark when none applies now.
    // That case still returns true; false is reserved for a failure.
    iter.rawDark = nullptr;
    try {
        // With force, neither the dark's switch nor its check is consulted.
        if (force || ((params_.correctionFlags & kDarkOn) && CheckMaster(MasterKind::Dark, true) > 0)) {
            UpdateScaledDark();
            if (dark.RawDarkImage())
                iter.rawDark = &dark;
        }
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const ArryError&) {
    }
    iter.rawDark = nullptr;
    questions_.Error("Nicht ausreichend Speicher verfügbar!", kInstallErrorCaption);
    return false;
}

bool MasterSet::SetBadPixelMap(ImageFileIter& iter)
{
    // A map that is still pending counts as present, so the iterator may be given an image that is
    // still empty.
    const bool has = badPixels.HasImage() || (badPixels.flags & MasterFrame::kPending);
    iter.SetBadPixelMap(has ? &badPixels.image : nullptr);
    return has;
}
