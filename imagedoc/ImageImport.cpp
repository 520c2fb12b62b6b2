// The values of an imported image frame (see ImageImport.h).
#include "imagedoc/ImageImport.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/NewStr.h"
#include "data/DataImporter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/DataSetExchange.h"
#include "imagedoc/PixelMap.h"

namespace {

// Brings one frame of an image or video file into a data set, or opens the file in an image window
// instead. RunImageImport drives it: the frame is picked and read, converted to doubles by the
// target format, and handed to the importer together with index ramps for the axes. The format
// comes from the flags or from a dialog whose last accepted answer is kept by the UI object.
// Errors travel back as text, and the exceptions caught end as the message below.
constexpr const char* kNoMemory = "Die Bilddatei konnte nicht geladet werden: Zu wenig Speicher?";

// The frame to import: of a multi-frame file or a video with a key-frame
// table, the one the user picks; -1 when cancelled.
int32_t ChooseFrame(ImportHost& host, const char* name, uint16_t kind)
{
    Arry list;
    const int count = GetImageFileFrameCount(name, kind, &list);
    // A count below -1 stands for a multi-frame file with the number negated: -5 passes 5 to the
    // question. A negative answer is returned as it is, and RunImageImport takes it for a cancel.
    if (count < -1)
        return host.AskIndex("Bild aus Datei laden:", "Welches Bild der Datei soll geladen werden?", -count, 0,
                             nullptr, nullptr);
    const int32_t listed = FrameListSlot(list, 0);
    if (count >= 2 && listed >= 2) {
        // The count in slot 0 is capped by the slots really present: 10 listed in an array of 7
        // gives 6.
        const int32_t highest = std::min<int32_t>(listed, static_cast<int32_t>(list.GetDimSize(0)) - 1);
        const int32_t k = host.AskIndex("Bild aus Video laden:", "Welcher (Key-)Frame des Videos soll geladen werden?",
                                        highest, 0, nullptr, nullptr);
        return k < 0 ? -1 : FrameListSlot(list, static_cast<uint32_t>(k) + 1);
    }
    return 0;
}

} // namespace

int32_t FrameListSlot(const Arry& list, uint32_t i)
{
    if (list.IsEmpty() || list.ElemType() != ArryElemType::Int || i >= list.GetDimSize(0))
        return 0;
    int32_t v = 0;
    std::memcpy(&v, list.ElemAddress(&i, 0), sizeof v);
    return v;
}

bool ImportFormatOffered(int format, int channels)
{
    if (format == kImportWeightedGrey)
        return channels > 1;
    // The dialog's cancel value -1 fails this range test too, which is how RunImageImport
    // recognises a cancelled choice.
    return format >= kImport24Bit && format <= kImportWindow;
}

int ImportFormatStart(int last, int channels)
{
    if (last == kImportWeightedGrey && channels <= 1)
        return kImport48Bit;
    return last >= kImport24Bit && last <= kImportWindow ? last : kImport48Bit;
}

void ConvertImportedImage(const Arry& frame, int format, Arry& out)
{
    switch (format) {
    case kImport24Bit:
        PackRgb8(frame, nullptr, out);
        return;
    case kImportWeightedGrey:
    case kImportMeanGrey:
        MapPixelBits(frame, nullptr, out, [format](uint64_t p) {
            // Red sits in the low 16 bits, then green, then blue. Both sets of factors bring 16
            // bits below 256: white with 65535 in each channel has the mean 196605 x
            // 0.001302083333, about 255.996.
            const double r = double(p & 0xFFFF), g = double((p >> 16) & 0xFFFF), b = double((p >> 32) & 0xFFFF);
            return DoubleBits(format == kImportWeightedGrey
                                  ? r * 0.00116796875 + g * 0.002292879184406859 + b * 0.0004453125
                                  : (r + g + b) * 0.001302083333);
        });
        return;
    default:
        // The pixels' bits as they are.
        MapPixelBits(frame, nullptr, out, [](uint64_t p) { return p; });
        return;
    }
}

std::optional<std::string> RunImageImport(DataImporter& importer, ImportRequest& request, ImageImportUi& ui,
                                          uint32_t flags, uint16_t kind)
{
    const char* name = request.fileName ? request.fileName : "";
    try {
        const int32_t frameIndex = ChooseFrame(importer.Host(), name, kind);
        if (frameIndex < 0)
            return std::string();
        Arry frame;
        int channels = 3;
        {
            // The reader is destroyed at the end of this block, before the format dialog opens, so
            // the channel count is copied out of it.
            ImageFileIter iter;
            NewStr info;
            iter.infoText = &info;
            if (!iter.Open(name, frameIndex, true, kind))
                return std::string(iter.ErrorText());
            if (info.Text() && *info.Text() && !(flags & kImportNoFileNote))
                ui.ShowFileNote(name, info.Text());
            if (!iter.ReadInto(frame))
                return std::string(iter.ErrorText());
            channels = iter.channels;
        }
        // Two bits reach formats 0 to 3, so the image window can be chosen through the dialog
        // alone.
        int format = static_cast<int>(flags & kImportFormatBits);
        if (flags & kImportAskFormat) {
            format = ui.ChooseImportFormat(ImportFormatStart(ui.KeptImportFormat(), channels), channels > 1);
            if (!ImportFormatOffered(format, channels))
                return std::string();
            // Stored after the check, so a cancelled dialog leaves the earlier choice in place.
            ui.KeptImportFormat() = format;
        }
        if (format == kImportWindow) {
            frame.Free();
            if (ui.OpenImageWindow(name))
                ++request.windowsOpened;
            return std::nullopt;
        }
        Arry x, y, z;
        ConvertImportedImage(frame, format, z);
        frame.Free();
        IndexRamp(x, z.GetDimSize(0));
        IndexRamp(y, z.Rank() > 1 ? z.GetDimSize(1) : 1);
        if (importer.AssignArrays(request, &x, &y, &z, DataImporter::kTakeArrays, false, true, &request.importFlags))
            importer.FinishReadSet(request, "Bitmap", nullptr, true);
        return std::nullopt;
    } catch (const AnyError&) {
        return std::string(kNoMemory);
    } catch (const std::bad_alloc&) {
        return std::string(kNoMemory);
    }
}
