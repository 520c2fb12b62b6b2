// The image window's data-set exchange (see DataSetExchange.h).
#include "imagedoc/DataSetExchange.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "base/Arr2DIter.h"
#include "calib/ImageCompute.h"
#include "calib/MasterFrame.h"
#include "calib/MasterSet.h"
#include "data/FileNames.h"
#include "data/d2DSet.h"
#include "image/Dib.h"
#include "image/DibConvert.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageQuestions.h"
#include "imagedoc/ImageReports.h"
#include "imagedoc/PixelMap.h"

namespace {

constexpr const char* kExchangeErrorCaption = "Fehler:";

} // namespace

void IndexRamp(Arry& a, uint32_t n)
{
    a.Init1D(ArryElemType::Double, n);
    // For n = 3 the elements are 0, 1, 2. Every 32-bit index is exact as a double, and memcpy
    // writes it without assuming anything about the storage's type.
    for (uint32_t i = 0; i < n; ++i) {
        const double v = i;
        __builtin_memcpy(a.Elem1D(i), &v, sizeof v);
    }
}

void PackRgb8(const Arry& source, const SubFieldRange* section, Arry& out)
{
    // Each 16-bit channel keeps its upper byte, taken from bits 8, 24 and 40. The pixel
    // 0x300020001000 gives r = 0x10, g = 0x20, b = 0x30 and so 0x302010, stored as 3153936.0; 24
    // bits fit a double exactly.
    MapPixelBits(source, section, out, [](uint64_t p) {
        const uint32_t r = (p >> 8) & 0xFF, g = (p >> 24) & 0xFF, b = (p >> 40) & 0xFF;
        return DoubleBits(static_cast<double>(r | (g << 8) | (b << 16)));
    });
}

DataSetExchange::DataSetExchange(ImageDocument& doc, DataSetClient& client, ImageQuestions& questions)
    : doc_(doc), client_(client), questions_(questions)
{
}

int32_t DataSetExchange::DefaultSet() const
{
    const int32_t n = doc_.Source().dataSetIndex;
    // An index below -1 still carries a set number, shifted by two: -2 proposes set 0 and -5
    // proposes set 3. Just -1 means that there is nothing to propose.
    return n >= 0 ? n : n < -1 ? -(n + 2) : -1;
}

// The source is chosen in the order master, plain image, computed image, so a dark or flat bit
// overrides kExportComputed. Each branch builds its result in a local array and moves it into Z
// when complete, so a failed conversion never leaves a half-written Z.
bool DataSetExchange::ExportToDataSet(uint32_t flags)
{
    const int32_t t =
        client_.ChooseTargetSet("In welchen Datensatz soll das Bild exportiert werden?", DefaultSet(), 3);
    d2DSet* set = t >= 0 ? client_.Set(t) : nullptr;
    if (!set)
        return false;
    // Decides further down whether the set's axes and name are rewritten.
    const bool shown = t == doc_.Source().dataSetIndex;
    const bool master = flags & (kExportDark | kExportFlat);
    // With both master bits set the dark wins. Without either bit this refers to the flat, but it
    // is read only in the master branch.
    const MasterFrame& frame = doc_.Masters().GetMaster(flags & kExportDark ? MasterKind::Dark : MasterKind::Flat);
    std::string name;
    try {
        if (master) {
            if (!frame.HasImage())
                return false;
            client_.NotifySetChange(t, 0);
            Arry out;
            if (flags & kExport8Bit)
                PackRgb8(frame.image, doc_.Sections().GetActiveSubField(), out);
            else if (!doc_.Sections().GetSectionImage(out, frame.image, true))
                return false;
            set->Z = std::move(out);
            name = (frame.flags & MasterFrame::kFileBacked) && !frame.path.empty()
                       ? FileNamePart(frame.path.c_str())
                       : frame.description;
        } else if (!(flags & kExportComputed)) {
            const Arry* image = doc_.GetImageArray();
            if (!image)
                return false;
            Arry out;
            // Images of format kind 2 are not packed even when 8 bits are asked for; they take the
            // copying branch instead.
            if ((flags & kExport8Bit) && (doc_.EffectiveFormat() & kFormatKindMask) != 2) {
                client_.NotifySetChange(t, 0);
                PackRgb8(*image, doc_.Sections().GetActiveSubField(), out);
            } else {
                // The shown set itself without an own image: nothing to do.
                if (doc_.LocalImage().IsEmpty() && shown)
                    return false;
                client_.NotifySetChange(t, 0);
                if (!doc_.CopyCurrentImage(out, false, true))
                    return false;
            }
            set->Z = std::move(out);
        } else {
            if (!doc_.Display().viewDib)
                return false;
            client_.NotifySetChange(t, 0);
            Arry out;
            if (!(flags & kExport8Bit)) {
                // Here the result goes straight into out and the view's bitmap is not swapped,
                // unlike in the 8-bit branch.
                if (!doc_.ComputeImage(&out, (flags & kExportMosaic) ? kComputeRawMosaic : 0u))
                    return false;
            } else {
                // The view's bitmap is set aside because the mosaic is computed into the same
                // place. It also serves as the source when no mosaic is wanted or none came about.
                std::unique_ptr<Dib> saved = std::move(doc_.Display().viewDib);
                const char* error = nullptr;
                const bool mosaic = (flags & kExportMosaic) && doc_.ComputeImage(nullptr, kComputeRawMosaic);
                const Dib* dib = mosaic && doc_.Display().viewDib ? doc_.Display().viewDib.get() : saved.get();
                error = DibToImageArray(nullptr, out, *dib, 0);
                // Put back before the error is looked at, so the view has its bitmap again on both
                // outcomes. This frees a mosaic bitmap, so dib must not be used from here on.
                doc_.Display().viewDib = std::move(saved);
                if (error) {
                    questions_.Error(error, kExchangeErrorCaption);
                    return false;
                }
            }
            set->Z = std::move(out);
        }
    } catch (...) {
        // The exception can be fetched only while it is being handled, so this call has to stay
        // inside the handler.
        doc_.ReportImageError(std::current_exception());
        return false;
    }
    // A set that is already shown keeps its axes, twoD and name; another one is set up as an image
    // set. A Z of 300 x 200 gets X from 0 to 299 and Y from 0 to 199.
    if (!shown) {
        IndexRamp(set->X, set->Z.GetDimSize(0));
        IndexRamp(set->Y, set->Z.GetDimSize(1));
        set->twoD = 0;
        if (!master) {
            std::string section;
            AppendSectionText(doc_, section, 0);
            // A line break at the front of the section text would end up in the set's name, so it
            // is cut off.
            if (section.rfind("\r\n", 0) == 0)
                section.erase(0, 2);
            std::string description;
            doc_.GetDescriptionText(description);
            name = section.empty() ? description : description.empty() ? section : section + " " + description;
        }
        client_.SetSetName(t, name);
    }
    // Comes after Z, the axes and the name, so the client hears of the change once the set is
    // complete.
    client_.NotifySetChange(t, 1);
    client_.ShowSet(t);
    return true;
}

bool DataSetExchange::ImportMasterFromSet(uint32_t flags, int32_t n)
{
    // Anything without the dark bit counts as a flat.
    const int kind = (flags & kExportDark) ? MasterKind::Dark : MasterKind::Flat;
    const char* kindName = kind == MasterKind::Dark ? "Dark" : "Flat";
    char text[160];
    if (n < 0) {
        std::snprintf(text, sizeof text, "Welcher Datensatz soll als Master-%s importiert werden?", kindName);
        n = client_.ChooseTargetSet(text, DefaultSet(), 0);
        if (n < 0)
            return false;
    }
    d2DSet* set = client_.Set(n);
    // A missing set and a set without a usable image array end in the same message; a cancelled
    // choice above ends without one.
    const Arry* image = set ? DataSetImageArray(*set) : nullptr;
    if (!image) {
        std::snprintf(text, sizeof text, "Der ausgewählte Datensatz kann nicht als Master-%s verwendet werden!",
                      kindName);
        questions_.Error(text, kExchangeErrorCaption);
        return false;
    }
    // The array has to be in the master before FinishMasterImport completes the import under a
    // name such as "Master-Dark aus Datensatz 4".
    if (!doc_.Masters().SetMasterFromArray(kind, *image, ArryCopyMode::Reset, -1))
        return false;
    std::snprintf(text, sizeof text, "Master-%s aus Datensatz %d", kindName, n);
    return doc_.Masters().FinishMasterImport(kind, text, 2, -1);
}

void DataSetExchange::ExportGradationToSet()
{
    ImageViewParams& params = *doc_.View().currentParams;
    // Checked before the question, so nobody is asked for a target when there is no curve to
    // write.
    if (!params.HasCurve())
        return;
    const int32_t t = client_.ChooseTargetSet("In welchen Datensatz soll die Gradationskurve exportiert werden?", -1, 3);
    d2DSet* set = t >= 0 ? client_.Set(t) : nullptr;
    if (!set)
        return;
    client_.NotifySetChange(t, 0);
    set->X.AssignCopy(params.curve.X, ArryCopyMode::Reset);
    set->Y.AssignCopy(params.curve.Y, ArryCopyMode::Reset);
    // A curve set consists of X and Y alone. An old image in Z has to go, and twoD becomes 1 where
    // the image export sets 0.
    set->Z.Free();
    set->twoD = 1;
    client_.SetSetName(t, "Gradation - " + windowTitle);
    client_.NotifySetChange(t, 1);
    client_.ShowSet(t);
}

void DataSetExchange::ImportGradationFromSet()
{
    const int32_t n = client_.ChooseTargetSet("Welcher Datensatz soll als Gradationskurve importiert werden?", -1, 0);
    if (n < 0)
        return;
    d2DSet* set = client_.Set(n);
    // Both arrays must be one-dimensional and equally long: 256 and 256 points are taken, 256 and
    // 255 lead to the message, as does a missing set.
    if (set && set->X.Rank() == 1 && set->Y.Rank() == 1 && set->X.GetDimSize(0) == set->Y.GetDimSize(0)) {
        doc_.View().currentParams->SetCurve(&set->X, &set->Y);
        doc_.MarkModified();
        doc_.Redraw(true);
        return;
    }
    questions_.Error("Der ausgewählte Datensatz kann nicht als Gradationskurve verwendet werden!", kExchangeErrorCaption);
}

// Fails without a message, which leaves the caller to decide; ChooseDataSetToShow adds one.
bool DataSetExchange::ShowDataSet(int32_t n)
{
    d2DSet* set = n >= 0 ? client_.Set(n) : nullptr;
    const Arry* image = set ? DataSetImageArray(*set) : nullptr;
    if (!image)
        return false;
    doc_.ShowDataSetArray(n, *image, ShownDataSetNameOf(n));
    return true;
}

bool DataSetExchange::ChooseDataSetToShow(int32_t n)
{
    if (n < 0) {
        n = client_.ChooseTargetSet("Welcher Datensatz soll als Bitmap angezeigt werden?", DefaultSet(), 0);
        if (n < 0)
            return false;
    }
    if (ShowDataSet(n))
        return true;
    questions_.Error("Der ausgewählte Datensatz kann nicht als Bitmap angezeigt werden!", kExchangeErrorCaption);
    return false;
}

std::string DataSetExchange::ShownDataSetNameOf(int32_t n)
{
    // The set's existence is settled before the client is asked for its title or comment.
    if (n < 0 || !client_.Set(n))
        return std::string();
    std::string title = client_.SetTitle(n);
    if (title.empty()) {
        const std::string comment = client_.SetComment(n);
        title = FileNamePart(comment.c_str());
    }
    return title;
}

std::string DataSetExchange::ShownDataSetName()
{
    // Unlike DefaultSet, this does not translate an index below -1, so such a document gives an
    // empty name.
    return ShownDataSetNameOf(doc_.Source().dataSetIndex);
}
