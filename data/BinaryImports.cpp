// DataLoader: the imports of binary files into one data set each: ASYST data
// files (with the transmission and reflection conversion), raw values by a
// binary format, and the I-V curve files of solar-cell testers.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <new>
#include <strings.h>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/TextEncoding.h"
#include "data/AsystDataFile.h"
#include "data/DataFileError.h"
#include "data/DataLoader.h"
#include "data/DataSetStore.h"

namespace {

const char kUnknownFormat[] = "Unbekanntes Dateiformat!";
const char kCancelled[] = "Import abgebrochen!";

// Every value of one field; empty when the file has no such field.
const char* ReadField(AsystDataFile& file, uint32_t field, Arry& out)
{
    // Freed first, so that a missing field returns null (no error) with an empty array. Callers
    // therefore test IsEmpty as well as the error.
    out.Free();
    if (field >= file.DataSetCount())
        return nullptr;
    return file.ReadDataSetInto(field, out);
}

// Holds the host's busy state for the life of the object, so that each early return and each
// exception ends it too. The host is kept by reference and must outlive the scope.
class BusyScope {
public:
    explicit BusyScope(ImportHost& host) : host_(host) { host_.SetBusy(true); }
    ~BusyScope() { host_.SetBusy(false); }

private:
    ImportHost& host_;
};

// Reads n bytes at the offset; null or the reader's text.
const char* ReadAt(RandomImport& reader, uint32_t offset, void* bytes, uint32_t n)
{
    // A seek that ends anywhere but at the wanted offset is taken as a file that is too short.
    if (reader.SeekTo(offset) != offset)
        return DataFileErrorText(DFE_UnexpectedEof);
    return reader.ReadChecked(bytes, n);
}

// Puts the little-endian bytes together by shifts, so neither the machine's byte order nor the
// alignment of b matters. Bytes 00 00 80 3F become 0x3F800000, which is 1.0. Four bytes must be
// readable at b.
float FloatAt(const uint8_t* b)
{
    return std::bit_cast<float>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// Little-endian and signed: bytes FF FF give -1. Callers see a count above 32767 as negative.
int16_t Int16At(const uint8_t* b)
{
    return static_cast<int16_t>(uint16_t(b[0] | b[1] << 8));
}

// A text field: up to its first NUL, blanks at the end removed when asked,
// taken as UTF-8 or Windows-1252.
std::string TextAt(const uint8_t* b, size_t n, bool trim)
{
    // The length is bounded by n, so a field filled to its end needs no NUL. Blanks are cut after
    // the NUL search, so only those directly before the text's end go.
    size_t len = 0;
    while (len < n && b[len] != 0)
        ++len;
    while (trim && len > 0 && b[len - 1] == ' ')
        --len;
    return DecodeStoredText(std::string_view(reinterpret_cast<const char*>(b), len));
}

// Floats at the offset into a new Double array.
const char* FloatsAt(RandomImport& reader, uint32_t offset, uint32_t n, uint32_t stride, uint32_t first, Arry& out)
{
    // Reads n whole records of stride bytes in one go and picks the float at byte first of each.
    // With stride 8 and first 4, value 2 comes from bytes 20 to 23. first + 4 must not exceed
    // stride, and the last record must be complete in the file.
    std::vector<uint8_t> bytes(size_t(n) * stride);
    if (const char* error = ReadAt(reader, offset, bytes.data(), static_cast<uint32_t>(bytes.size())))
        return error;
    // The array is set up only after the read succeeded, so an error leaves out as it was.
    out.Init1D(ArryElemType::Double, n);
    auto* values = reinterpret_cast<double*>(out.FirstElemAddress());
    for (uint32_t i = 0; i < n; ++i)
        values[i] = FloatAt(bytes.data() + size_t(i) * stride + first);
    return nullptr;
}

// Byte offsets from the start of the file, except firstLength and secondLength, which are sizes in
// bytes. The rows below are filled by position, so a new member must be added at the same place in
// each row.
struct IVFileLayout {
    uint32_t name, first, firstLength, second, secondLength, vmp, imp, voc, isc, ff, eff, count, volts, amps;
};
// Same index as kTimeAt. count must stay the last field before the curves, since the importer
// reads the head only up to count + 2 bytes and takes the other fields from that buffer.
constexpr IVFileLayout kVariants[2] = {
    {18, 38, 8, 46, 20, 150, 154, 130, 134, 170, 174, 182, 2248, 3276},
    {18, 273, 25, 298, 16, 884, 888, 864, 868, 904, 908, 916, 2982, 4010},
};
constexpr uint32_t kTimeAt[2] = {82, 816};
// The room between the voltages and the currents: 257 floats.
constexpr int32_t kMostPoints = 257;

}  // namespace

// Tests for eight characters of the form 12:34:56. Only digits and colons are checked, not their
// range, so 99:99:99 passes too. A failed read counts as no time.
bool IsTimeAt(RandomImport& reader, uint32_t offset)
{
    uint8_t b[8];
    if (ReadAt(reader, offset, b, 8))
        return false;
    for (int i = 0; i < 8; ++i) {
        const bool colon = i == 2 || i == 5;
        if (colon ? b[i] != ':' : (b[i] < '0' || b[i] > '9'))
            return false;
    }
    return true;
}

// Reads the fields into local arrays first and swaps them into the target set only when all reads
// and questions are done, so a read error or a cancel leaves the set's arrays alone. After a
// successful Attach each way out passes a Detach, the exception handlers by falling through to the
// last one.
void DataLoader::ImportAsyst(int32_t handle, ImportRequest& request)
{
    BusyScope busy(Host());
    AsystDataFile file;
    if (const char* error = file.Attach(handle)) {
        request.Fail(error);
        return;
    }
    try {
        const uint32_t fields = file.DataSetCount();
        Arry first, second, z;
        if (const char* error = ReadField(file, 0, first)) {
            request.Fail(error);
            (void)file.Detach();
            return;
        }
        const char* ext = request.fileName ? std::strrchr(request.fileName, '.') : nullptr;
        // All conditions must hold: three fields, eight values in the first, and the extension
        // .trn or .rfl in either case. Other files take the general way with X, Y and perhaps Z.
        const bool transmission = fields == 3 && !first.IsEmpty() && first.GetElemCount() == 8 && ext &&
                                  (strcasecmp(ext, ".trn") == 0 || strcasecmp(ext, ".rfl") == 0);
        uint32_t d = 0;
        // The field question comes before the target is settled, so that
        // its cancel changes nothing.
        if (!transmission && fields >= 3) {
            // Asked only from three fields on. With fewer, d stays 0 and the fields are read as X
            // and Y. The answer counts from 0 and is used directly as the field number; a negative
            // one means cancelled.
            const int32_t choice = Host().AskIndex("ASYST-Datei importieren", "Ab welchem Datenfeld soll gelesen werden?",
                                                   static_cast<int32_t>(fields) - 1, 0, nullptr, nullptr);
            if (choice < 0) {
                request.Cancel();
                (void)file.Detach();
                return;
            }
            d = static_cast<uint32_t>(choice);
        }
        Arry x, y;
        const char* error = nullptr;
        if (transmission) {
            // Y relative to value 2 of field 0; X from value 2 to value 1 of
            // field 0 in nm, turned into photon energy in eV (1240 / nm).
            error = ReadField(file, 2, second);
            if (!error && !second.IsEmpty()) {
                const double from = first.GetDouble1D(2);
                const double to = first.GetDouble1D(1);
                const uint32_t n = second.GetSize1D();
                y.Init1D(ArryElemType::Double, n);
                x.Init1D(ArryElemType::Double, n);
                x.FillLinear(from, to);
                auto* xv = reinterpret_cast<double*>(x.FirstElemAddress());
                auto* yv = reinterpret_cast<double*>(y.FirstElemAddress());
                for (uint32_t i = 0; i < n; ++i) {
                    // FillLinear has left wavelengths in x, which are replaced in place: 620 nm
                    // becomes 1240 / 620 = 2 eV. Evenly spaced wavelengths thus give unevenly
                    // spaced energies.
                    xv[i] = 1240.0 / xv[i];
                    yv[i] = second.GetDouble1D(i) / from;
                }
            }
        } else {
            // Field 0 was already read for the check above, so it's swapped in instead of being
            // read again. From d on, the fields are X, Y and, if there is one more, Z: with four
            // fields and d = 1 these are fields 1, 2 and 3.
            if (d == 0)
                x.Swap(first);
            else
                error = ReadField(file, d, x);
            if (!error)
                error = ReadField(file, d + 1, y);
            if (!error && d + 2 < fields)
                error = ReadField(file, d + 2, z);
        }
        if (error) {
            request.Fail(error);
            (void)file.Detach();
            return;
        }
        // The chosen target is also stored in the request, so that the registration at the end
        // refers to the same set.
        const int32_t t = ChooseReadTarget(request.target, &request.importFlags);
        request.target = t;
        QuelmoData* set = t >= 0 ? Store().GetSet(static_cast<uint32_t>(t)) : nullptr;
        if (!set) {
            (void)file.Detach();
            return;
        }
        // Announced before the set is touched. AnnounceSetData follows on both ways from here,
        // after the swap and after a refusal.
        Host().AnnounceSetChange(t);
        // The question comes only when the new data has no Z. A refusal ends the import before any
        // array is swapped.
        if (z.IsEmpty() && !AskDropZ(t, false)) {
            Host().AnnounceSetData(t);
            request.Fail(kCancelled);
            (void)file.Detach();
            return;
        }
        // Swapping copies no values; the set's former arrays end up in the locals and go with
        // them.
        set->X.Swap(x);
        set->Y.Swap(y);
        if (!z.IsEmpty()) {
            set->Z.Swap(z);
            set->Set2D(false);
            Store().MarkSetQuiet(t, false);
        }
        Store().SetModified(true);
        Host().AnnounceSetData(t);
        std::string title;
        (void)file.ReadComment(0, title);
        RegisterReadSet(request, title.c_str(), request.fileName);
    } catch (const AnyError& e) {
        request.Fail(ExceptionFileMessage(e));
    } catch (const std::bad_alloc&) {
        request.Fail("Nicht ausreichend Speicher verfügbar!");
    }
    (void)file.Detach();
}

// Works in three stages: settle the format (given, or edited in the dialog), read the values into
// one array, and hand that array over as X, Y or Z of the target.
void DataLoader::ImportBinary(int32_t handle, ImportRequest& request, const BinImportFormat* given)
{
    BinImportFormat format = given ? *given : binaryFormat_;
    bool dialog = true;
    if (given && format.elements.type < 0) {
        // A negative type in a given format means import without the dialog; the real type is its
        // bitwise complement. So -1 stands for type 0 and -3 for type 2, which lets type 0 carry
        // the mark as well.
        format.elements.type = ~format.elements.type;
        dialog = false;
    }
    RandomImport reader;
    if (const char* error = reader.Attach(handle)) {
        request.Fail(error);
        return;
    }
    if (dialog) {
        const int answer = Host().EditBinaryFormat(format, &reader, request.fileName);
        // The dialog has three outcomes: negative fails as an unknown format, 0 is a cancel, and a
        // positive answer goes on with the edited format.
        if (answer < 0) {
            request.Fail(kUnknownFormat);
            (void)reader.Detach();
            return;
        }
        if (answer == 0) {
            request.Cancel();
            (void)reader.Detach();
            return;
        }
        // Only a format that started from the remembered one is kept for the next import; one
        // given by the caller doesn't replace it.
        if (!given)
            binaryFormat_ = format;
    }
    Arry values;
    const char* error = nullptr;
    try {
        error = reader.ImportSpec(values, format.elements);
    } catch (const AnyError& e) {
        error = ExceptionFileMessage(e);
    }
    if (!error && values.IsEmpty()) {
        // Nothing behind the start offset (or an empty file): no success.
        error = DataFileErrorText(DFE_UnexpectedEof);
    }
    if (error) {
        request.Fail(error);
    } else {
        Arry* arrays[3] = {nullptr, nullptr, nullptr};
        // Exactly one of the three places is filled, the others stay null. The target is clamped,
        // so 7 would land in place 2 and never outside the array.
        arrays[std::clamp<int>(format.target, 0, 2)] = &values;
        if (AssignArrays(request, arrays[0], arrays[1], arrays[2], kTakeArrays, false, dialog,
                         &request.importFlags)) {
            char title[96];
            // The spacing shown is element size plus gap, the distance from one value to the next:
            // 4-byte elements with a gap of 4 give 8. A longer title is cut to the buffer.
            std::snprintf(title, sizeof title, "Binärimport @ %ld, Typ %s, Abstand %ld", long(format.elements.offset),
                          BinaryElemTypeName(format.elements.type),
                          long(BinaryElemTypeSize(format.elements.type)) + long(format.elements.gap));
            RegisterReadSet(request, title, request.fileName);
        }
    }
    (void)reader.Detach();
}

// Knows two kinds of file: one by its exact length, the other by a signature and the place of a
// time text. Both fill x, y and a title from the head; the assignment to a set is shared at the
// end and is reached only without an error.
void DataLoader::ImportIVCurve(int32_t handle, ImportRequest& request)
{
    RandomImport reader;
    if (const char* error = reader.Attach(handle)) {
        request.Fail(error);
        return;
    }
    BusyScope busy(Host());
    Arry x, y;
    std::string title;
    const char* error = nullptr;
    try {
        const int64_t length = reader.Length();
        if (length == 2200 || length == 2220) {
            // Covers each field used below, the last of which ends at byte 123, and fits into both
            // accepted lengths.
            uint8_t head[152];
            error = ReadAt(reader, 0, head, sizeof head);
            if (!error) {
                const std::string name = TextAt(head + 12, 7, true);
                const int c1 = Int16At(head + 61);
                const int c2 = Int16At(head + 63);
                const double area = FloatAt(head + 65);
                const double irradiance = FloatAt(head + 69);
                const double voc = FloatAt(head + 99);
                const double isc = FloatAt(head + 103);
                const double power = FloatAt(head + 119);
                const double ff = power / (voc * isc) * 100.0;
                // Power is in W, irradiance in mW/cm² and the area in cm² per cell; 100000 is 1000
                // (W to mW) times 100 (percent). With 90 W, 100 mW/cm², 100 cm² and 6x10 cells: 90
                // / 600000 * 100000 = 15 %.
                const double eff = power / (irradiance * area * c1 * c2) * 100000.0;
                char text[320];
                std::snprintf(text, sizeof text,
                              "Modul %s.%d, %dx%d Zellen x %.1fcm², %.0fmW/cm²\\nVoc=%.2fV, Isc=%.2fA, P=%.1fW, "
                              "FF=%.1lf%%, Eff=%.2lf%%",
                              name.c_str(), Int16At(head + 19), c1, c2, area, irradiance, voc, isc, power, ff, eff);
                title = text;
                // The curve fills the rest of the file: 256 pairs of 8 bytes are 2048, and 2200 -
                // 2048 = 152, 2220 - 2048 = 172.
                const uint32_t curve = length == 2200 ? 152 : 172;
                // Voltage and current alternate as floats, so the same bytes are read twice, with
                // the first float of each pair for x and the second for y.
                error = FloatsAt(reader, curve, 256, 8, 0, x);
                if (!error)
                    error = FloatsAt(reader, curve, 256, 8, 4, y);
            }
        } else {
            static const uint8_t kSignature[18] = {'D', 'A', 'T', 'A', ' ', ' ', ' ', ' ', ' ',
                                                   ' ', ' ', ' ', ' ', ' ', 0xFF, 0xFF, 0xFF, 0xFF};
            uint8_t sig[18];
            int variant = -1;
            if (length >= 18 && !ReadAt(reader, 0, sig, 18) && std::memcmp(sig, kSignature, 18) == 0)
                variant = IsTimeAt(reader, kTimeAt[0]) ? 0 : IsTimeAt(reader, kTimeAt[1]) ? 1 : -1;
            if (variant < 0) {
                error = kUnknownFormat;
            } else {
                const IVFileLayout& v = kVariants[variant];
                std::vector<uint8_t> head(v.count + 2);
                error = ReadAt(reader, 0, head.data(), static_cast<uint32_t>(head.size()));
                // The stored count is one higher than the number of points used: 101 gives 100.
                // Zero and negative counts end up below 1 and are refused, as is anything above
                // 257 points.
                const int32_t points = error ? 0 : Int16At(head.data() + v.count) - 1;
                if (!error && (points < 1 || points > kMostPoints))
                    error = kUnknownFormat;
                else if (!error && length < int64_t(v.amps) + 4 * points)
                    error = DataFileErrorText(DFE_UnexpectedEof);
                if (!error) {
                    const uint8_t* b = head.data();
                    char text[320];
                    std::snprintf(text, sizeof text, "%s:%s, %.3g%% %.3gV/%.3gA FF=%.3g%% Voc=%.3gV Isc=%.3gA %s",
                                  TextAt(b + v.first, v.firstLength, false).c_str(),
                                  TextAt(b + v.second, v.secondLength, false).c_str(), double(FloatAt(b + v.eff)),
                                  double(FloatAt(b + v.vmp)), double(FloatAt(b + v.imp)),
                                  double(FloatAt(b + v.ff)) * 100.0, double(FloatAt(b + v.voc)),
                                  double(FloatAt(b + v.isc)), TextAt(b + v.name, 20, true).c_str());
                    title = text;
                    error = FloatsAt(reader, v.volts, uint32_t(points), 4, 0, x);
                    if (!error)
                        error = FloatsAt(reader, v.amps, uint32_t(points), 4, 0, y);
                }
            }
        }
    } catch (const AnyError& e) {
        error = ExceptionFileMessage(e);
    } catch (const std::bad_alloc&) {
        error = "Nicht ausreichend Speicher verfügbar!";
    }
    if (error) {
        request.Fail(error);
    } else if (AssignArrays(request, &x, &y, nullptr, kTakeArrays, false, true, &request.importFlags)) {
        RegisterReadSet(request, title.c_str(), request.fileName);
    }
    (void)reader.Detach();
}
