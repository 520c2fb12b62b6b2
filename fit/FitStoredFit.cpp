// Writing and reading a stored fit: the 1700-byte record and the entries
// after it (the data set, the weights, the three curve styles, the diagram
// and the user function's text), and the copy of a stored fit from a file
// to the clipboard. Every count, section and mode read from a record is
// checked before it is used.
#include "fit/FitRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "base/RecordIO.h"
#include "base/TextFuncs.h"
#include "data/DataFileError.h"
#include "data/XtdMemFile.h"
#include "data/xdfile.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "fit/FitArrays.h"

namespace {

// Asked by DataEntry only when the read mode has bit 2 without bit 1: this text for a data set
// stored with the fit, the next one for a fit that refers to its project's data.
const char kReplaceFit[] = "Soll der aktuelle Datensatz durch den in der\nFit-Datei gespeicherten ersetzt werden ?";
const char kReplaceProject[] =
    "Soll der aktuelle Datensatz durch den in der\nProjekt-Datei gespeicherten ersetzt werden ?";
const char kReplaceCaption[] = "Fitmodell laden";
const char kStoredWeightsMismatch[] = "Die Fit-Gewichte passen nicht zu den Daten! Die Gewichtung wurde abgeschaltet!";
constexpr uint32_t kProjectKind = 0x50726A01u;
// WriteFit gives the data set the first key when dataDims is 2 and the second otherwise. The
// readers pass the same two numbers to ReadDataSetArrays as the array count.
constexpr uint16_t kTwoArraysKey = 2, kGridKey = 30000;
// The largest simulation grid a stored fit rebuilds.
constexpr int32_t kMaxStoredGrid = 1 << 20;
// Bit 15 of a head's flag word: no data set follows the record.
constexpr uint16_t kNoDataSetBit = 0x8000;

// The ordinal of the entry at the cursor, which must be of the type.
const char* AtEntry(xdfile& f, uint16_t type, int32_t& ordinal)
{
    if (const char* error = f.SeekEntry(-1, type))
        return error;
    ordinal = f.GetOrdinal(-1, type);
    return ordinal < 0 ? DataFileErrorText(DFE_UnknownObject) : nullptr;
}

// Moves the cursor from the entry at index past the object it begins.
const char* SkipFrom(xdfile& f, uint32_t index, uint16_t type)
{
    // The index is absolute, so the skip ends at the same entry whether the object was read,
    // partly read or left alone in between.
    f.SetCursor(index);
    return f.SkipObject(-1, type, 0);
}

bool IsProject(const xdfile& f)
{
    // The low byte is shifted out on both sides, so kinds that differ only there all count as
    // projects.
    return (f.GetKind() >> 8) == (kProjectKind >> 8);
}

// The stored values that the reader cannot use as they are.
void Sanitize(FitModelRecord& r)
{
    // The count drives loops over the three plotCurves and over the entries that follow, so it
    // must not exceed 3 or be negative.
    r.curveCount = static_cast<int16_t>(std::clamp<int>(r.curveCount, 0, 3));
    if (std::abs(static_cast<int>(r.state.weightMode)) > 3)
        r.state.weightMode = 0;
    // Anything from -2 up to the grid's own limit passes here, and the rest falls back to -1. A
    // positive value is a point count.
    if (r.state.pointMode < -2 || r.state.pointMode > FitGridState::kMaxPointMode)
        r.state.pointMode = -1;
    // A grid is built from the stored count at once: a count the range
    // dialog allows but no stored fit needs would take gigabytes.
    if (r.state.pointMode > kMaxStoredGrid)
        r.state.pointMode = -1;
}

// The stored data sections of a referenced set, when they lie inside it.
void ApplyStoredSections(Arry& dataX, Arry& dataY, const int32_t* sections)
{
    // Works in two passes: every section is checked first, and ranges are set only when all of
    // them fit, so a bad second dimension cannot leave the first one narrowed. The first count of
    // 0 ends the list.
    if (dataY.IsEmpty())
        return;
    const int dims = std::min(dataY.Rank(), 2);
    int32_t extents[16] = {};
    dataY.GetExtents(extents);
    int used = 0;
    for (int d = 0; d < dims; ++d) {
        // Held in 64 bits because (count - 1) * step of two 32-bit values can exceed 32 bits. With
        // an extent of 100, start 10, count 5 and step 20 end at 90 and pass, while count 6 ends
        // at 110 and is refused.
        const int64_t start = sections[3 * d], count = sections[3 * d + 1], step = sections[3 * d + 2];
        if (count == 0)
            break;
        // A section must lie inside the data; otherwise the full extent stays.
        if (start < 0 || count < 0 || step < 1 || start + (count - 1) * step >= extents[d])
            return;
        ++used;
    }
    for (int d = 0; d < used; ++d) {
        const auto start = static_cast<uint32_t>(sections[3 * d]);
        const auto count = static_cast<uint32_t>(sections[3 * d + 1]);
        const auto step = static_cast<uint32_t>(sections[3 * d + 2]);
        dataY.SetDimRangeArgs(start, count, step, d);
        // The x values may have fewer dimensions than y, so a section is applied to x only where
        // that dimension exists.
        if (d < dataX.Rank())
            dataX.SetDimRangeArgs(start, count, step, d);
    }
}

// The style curve over the pair it stands for (a single point when the pair
// is none).
const char* WriteStyleCurve(xdfile& f, const Curve& style, const Arry& x, const Arry& y)
{
    const bool pair = !x.IsEmpty() && x.Rank() == 1 && y.Rank() == 1 && x.GetElemCount() > 0 &&
                      x.GetElemCount() == y.GetElemCount();
    Curve styled(2);
    styled.CopySettings(style);
    // Set after CopySettings, so the dimension written is 2 whatever the style brought along.
    styled.form.dimension = 2;
    // Both arrays are held by unique_ptr until both exist, so a failed second allocation still
    // frees the first. They are released only in the call that hands them to the curve.
    auto cx = std::make_unique<Arry>(pair ? FitCompactCopy(x) : FitArrayOf({0.0}));
    auto cy = std::make_unique<Arry>(pair ? FitCompactCopy(y) : FitArrayOf({0.0}));
    styled.SetData(cx.release(), cy.release(), nullptr, true, false);
    return WriteCurve(f, styled, 0, "", false);
}

}  // namespace

// Packs x as 16-bit two's complement in steps of 1/4096 and y as 15-bit in steps of 1/2048, under
// a set bit 31 that tells a stored position from an empty word. Both coordinates are limited to -8
// up to just below 8. For x 0.5 and y 0.25 the parts are 0x0800 and 0x0200, giving 0x82000800.
uint32_t PackFitTextPos(double x, double y)
{
    const auto px = static_cast<uint32_t>(static_cast<int32_t>(std::clamp(x * 4096.0, -32768.0, 32767.0))) & 0xFFFFu;
    const auto py = static_cast<uint32_t>(static_cast<int32_t>(std::clamp(y * 2048.0, -16384.0, 16383.0))) & 0x7FFFu;
    return 0x80000000u | (py << 16) | px;
}

void UnpackFitTextPos(uint32_t word, double& x, double& y)
{
    x = static_cast<int16_t>(word & 0xFFFFu) / 4096.0;
    // The shift drops the marker bit and moves y's sign from bit 14 to bit 15, so the cast to
    // int16_t extends it. It also doubles the value, hence 4096 here against 2048 in packing:
    // 0x8200 becomes 0x0400, and 1024 / 4096 is 0.25.
    y = static_cast<int16_t>(static_cast<uint16_t>((word >> 16) << 1)) / 4096.0;
}

uint32_t GetDiagramSpareWord(const Diagram& d)
{
    // The word lives in the diagram's reserved bytes in little-endian order, so it is written and
    // read with the diagram and needs no entry of its own.
    return GetU32LE(d.s.reserved);
}

void SetDiagramSpareWord(Diagram& d, uint32_t word)
{
    PutU32LE(d.s.reserved, word);
}

// A description that differs from the model's name is used alone. Otherwise the title is built
// from the data's origin and the description: source 1, setNumber 4, set title "Probe" and
// description "Gauss" give "(aus D5, Probe) - Gauss".
std::string FitDocument::FitDataSetTitle() const
{
    const FitModelDesc* desc = model_ ? model_->Desc() : nullptr;
    if (!files_.description.empty() && !(desc && desc->name && files_.description == desc->name))
        return files_.description;
    std::string source;
    // Set numbers count from 0 inside and from 1 in the text. The sum is made in 64 bits so the
    // largest 32-bit number does not overflow.
    const std::string number = std::to_string(int64_t(data_.setNumber) + 1);
    switch (data_.dataSource) {
    case 0: source = "(aus D" + number + ")"; break;
    case 1: {
        source = "(aus D" + number;
        std::string title;
        if (client_ && client_->SetTitle(data_.setNumber, title) && !title.empty())
            source += ", " + title;
        source += ")";
        break;
    }
    case 3: source = data_.dataFile.GetFileNamePart() ? data_.dataFile.GetFileNamePart() : ""; break;
    default: break;
    }
    return source + " - " + files_.description;
}

// Settles every has-flag before the record goes out, because the record comes first and the
// readers rely on it to know which entries follow. The entries must keep this order: data set,
// weights, curves, diagram, text. An error stops the writing, and what was already written stays
// in the file object.
const char* FitDocument::WriteFit(xdfile& f, int flags)
{
    FitModelRecord r;
    r.viewFlags = view_.DisplayFlags();
    // An open dialog refreshes the document's copy first. With the dialog closed, the state kept
    // from earlier is stored.
    if (view_.HasFitDialog())
        view_.SaveDialogState(files_.dialogState.data());
    std::copy(files_.dialogState.begin(), files_.dialogState.end(), r.dialogState);
    r.rangePos = view_.RangeDialogPos();
    const bool both = (flags & 3) != 0;
    r.hasUserText = model_ && model_->Id() == FitModelUser ? 1 : 0;
    // Flag 1 stores the data in every case. Flag 2 stores them unless they come from source 1, for
    // which only the sections are recorded further down.
    r.hasDataSet = (flags & 1) || ((flags & 2) && data_.dataSource != 1) ? 1 : 0;
    r.hasWeights = std::abs(weighting_.weightMode) == 3 && both && !weighting_.weights.IsEmpty() ? 1 : 0;
    r.curveCount = both ? 3 : 0;
    Diagram* diagram = view_.ViewDiagram();
    r.hasDiagram = both && diagram ? 1 : 0;
    if (model_) {
        // Counted before this fit's own data set is written, so with three sets already in the
        // file the word is 3. The alternative 0xFFFF has kNoDataSetBit set, which is how version 0
        // records tell that no data set follows.
        const uint16_t flagWord =
            r.hasDataSet ? static_cast<uint16_t>(f.CountEntries(XdfDataSet)) : static_cast<uint16_t>(0xFFFF);
        if (const char* error = model_->ToRecord(r.head, FitModelHead::kSize, flagWord))
            return error;
        r.digits = model_->digits;
        r.iterations = model_->iterationCount;
    } else {
        // Without a model there is no ToRecord to fill the head, so its first word is set to
        // 0xFFFF.
        PutU16LE(r.head, 0xFFFF);
    }
    r.state = State();
    // The sections of y stand for x as well; ApplyStoredSections puts them on both after the set
    // has been transferred again. At most two dimensions are kept, three numbers for each.
    if ((flags & 2) && data_.dataSource == 1 && !data_.dataY.IsEmpty()) {
        for (int d = 0; d < std::min(data_.dataY.Rank(), 2); ++d) {
            uint32_t start = 0, count = 0, step = 0, extent = 0;
            data_.dataY.GetDimInfo(d, &start, &count, &step, &extent);
            r.sections[3 * d] = static_cast<int32_t>(start);
            r.sections[3 * d + 1] = static_cast<int32_t>(count);
            r.sections[3 * d + 2] = static_cast<int32_t>(step);
        }
    }
    uint8_t bytes[FitModelRecord::kSize];
    WriteRecord(r, bytes);
    if (const char* error = f.WriteBlock(XdfCurveFit, bytes, sizeof bytes, FitModelRecord::kKey))
        return error;
    if (r.hasDataSet) {
        const Arry* arrays[2] = {&data_.dataX, &data_.dataY};
        const uint16_t key = data_.dataDims == 2 ? kTwoArraysKey : kGridKey;
        if (const char* error = f.WriteArrays(arrays, 2, 0, FitDataSetTitle().c_str(), key))
            return error;
    }
    if (r.hasWeights)
        if (const char* error = f.WriteArray(weighting_.weights, 0, 0))
            return error;
    // The rows follow the order of plotCurves: the data, the model curve, and the differences over
    // the data's x values. Curves() puts the styles back by the same index.
    const Arry* pairs[3][2] = {
        {&data_.dataX, &data_.dataY}, {&curves_.modelX, &curves_.modelY}, {&data_.dataX, &curves_.diffY}};
    for (int i = 0; i < r.curveCount; ++i) {
        const Curve& style = *curves_.plotCurves[static_cast<size_t>(i)];
        if (const char* error = WriteStyleCurve(f, style, *pairs[i][0], *pairs[i][1]))
            return error;
    }
    if (r.hasDiagram) {
        double x = 0.0, y = 0.0;
        view_.TextPos(x, y);
        // The text position is in the live diagram only for the duration of the write. It is
        // zeroed again before the error is looked at, so a failed write does not leave it behind.
        SetDiagramSpareWord(*diagram, PackFitTextPos(x, y));
        const char* error = WriteDiagram(f, *diagram, PlotFile::kBareKey, "");
        SetDiagramSpareWord(*diagram, 0);
        if (error)
            return error;
    }
    if (r.hasUserText)
        if (const char* error = f.WriteCString(model_->SourceText().c_str(), 0, XdfStrings))
            return error;
    return nullptr;
}

// A curve record holds its data: each style curve goes with the arrays its
// curve shows in the window (one point at the origin when they are no pair).
// The steps of reading a stored fit. They share the record, the read mode
// and the result bits (1: the model, 2: the data, 4: the weights failed);
// a step that fails returns its error text and the read stops there.
struct FitDocument::StoredFitRead {
    // Where TakeSource gets data that are not stored with the fit: SourceR asks the client to
    // transfer the set, SourceS looks it up in the file being read. NoSource means that neither is
    // needed.
    enum Source { NoSource, SourceR, SourceS };

    FitDocument& doc;
    xdfile& f;
    // Bit 1 takes the data without asking and bit 2 asks first. Bits 1 and 4 together make a
    // project's fit fetch its data through the client. Bit 4 also keeps the display flags over a
    // user function and allows the range dialog to reopen.
    const int mode;
    FitModelRecord r;
    FitModelHead head;
    // The record's own entry. DataEntry and TakeSource go back to it and step on by one to reach
    // the first entry after the record.
    uint32_t recordIndex = 0;
    int result = 0;
    Source source = NoSource;

    // The record at the ordinal and its model.
    const char* Head(int32_t ordinal);
    // The stored data set, or the choice of the source of a project's fit.
    const char* DataEntry();
    // The stored pair at the entry taken as the window's data.
    const char* StoredData(int32_t entryIndex, int count, bool& taken);
    // The state and the data of a referenced or stored set.
    const char* TakeSource();
    const char* Weights();
    const char* Curves();
    const char* DiagramEntry();
    // A user-defined model is installed only with a function that compiles.
    const char* UserFunction();
    // Closes the model the read could not complete.
    const char* DropModel(const char* text);
};

const char* FitDocument::StoredFitRead::StoredData(int32_t entryIndex, int count, bool& taken)
{
    // Cleared first, so a return with an error never reports data as taken.
    taken = false;
    const int32_t ordinal = f.GetOrdinal(entryIndex, XdfDataSet);
    FitReadArrays read;
    std::string title;
    if (const char* error = f.ReadDataSetArrays(ordinal, read.a, count, static_cast<int32_t>(ArryElemType::Double),
                                                &title, nullptr))
        return error;
    if (!read.a[0] || !read.a[1])
        return DataFileErrorText(DFE_UnknownObject);
    if (const char* error = doc.TakeData(*read.a[0], *read.a[1], 2))
        return error;
    taken = true;
    // Head has already set the description to the model's name. A stored title replaces it, and an
    // empty one leaves it.
    if (!title.empty())
        doc.SetDescription(title.c_str());
    doc.files_.fileFlag = 1;
    doc.modified_ = false;
    return nullptr;
}

// The document is untouched until the record has been read and sanitized. A head without a model
// closes the current one and leaves result bit 1 clear, which is not an error.
const char* FitDocument::StoredFitRead::Head(int32_t ordinal)
{
    uint8_t bytes[FitModelRecord::kSize];
    uint16_t key = 0;
    if (const char* error = f.ReadBlock(ordinal, XdfCurveFit, bytes, sizeof bytes, &key))
        return error;
    recordIndex = f.Cursor();
    ReadRecord(r, bytes);
    Sanitize(r);
    ReadRecord(head, r.head);

    if (head.id == FitModelNone) {
        doc.CloseModel();
    } else {
        const bool created = !doc.model_;
        if (created)
            doc.model_ = std::make_unique<FitModel>();
        if (const char* error = doc.model_->FromRecord(r.head, FitModelHead::kSize)) {
            // Only a model created for this read is removed on failure; one that was there before
            // stays installed.
            if (created)
                doc.model_.reset();
            doc.modified_ = false;
            return error;
        }
        result |= 1;
        // The dialog's settings of the model, when the record keeps them
        // within the dialog's ranges.
        if (r.digits >= 1 && r.digits <= 13)
            doc.model_->digits = r.digits;
        if (r.iterations >= 1 && r.iterations <= 9999)
            doc.model_->iterationCount = r.iterations;
        doc.files_.description.clear();
        doc.SetDescription(doc.model_->Name().c_str());
    }
    doc.modified_ = false;
    // The argument is false when the function text is still to come, since UserFunction then calls
    // ModelChanged once that text has compiled.
    doc.ResetAfterModelChange(!r.hasUserText);
    return nullptr;
}

const char* FitDocument::StoredFitRead::DataEntry()
{
    // Version 0 tells only through bit 15 of the flag word whether a data set follows: 0x0003
    // means yes, 0xFFFF no. The other flags are cleared so that no further entries are expected.
    if (r.version == 0) {
        r.hasDataSet = (head.flagWord & kNoDataSetBit) ? 0 : 1;
        r.hasUserText = r.hasWeights = r.curveCount = r.hasDiagram = 0;
    }
    f.SetCursor(recordIndex);
    f.NextEntry();
    const char* error = nullptr;
    if (r.hasDataSet) {
        int32_t n = 0;
        if ((error = AtEntry(f, XdfDataSet, n)) != nullptr)
            return error;
        const uint32_t at = f.Cursor();
        // The order of the tests matters: the question appears only when bit 1 has not already
        // decided.
        const bool take = (mode & 1) || ((mode & 2) && doc.questions_.AskYesNo(kReplaceFit, kReplaceCaption));
        if (take) {
            bool taken = false;
            const int count = r.version == 0 || r.state.dataDims == 2 ? 2 : 30000;
            if ((error = StoredData(static_cast<int32_t>(at), count, taken)) != nullptr)
                return error;
            if (taken)
                result |= 2;
        }
        // The entry is passed over even when the user declined it, so the cursor stands where the
        // next entry begins.
        return SkipFrom(f, at, XdfDataSet);
    }
    if (IsProject(f)) {
        if ((mode & 5) == 5) {
            // Result bit 2 is set here in advance, because TakeSource restores the state only when
            // it is set. TakeSource clears it again if the data cannot be had.
            source = SourceR;
            result |= 2;
        } else if ((mode & 1) || ((mode & 2) && doc.questions_.AskYesNo(kReplaceProject, kReplaceCaption))) {
            source = SourceS;
            result |= 2;
        }
    }
    return nullptr;
}

const char* FitDocument::StoredFitRead::TakeSource()
{
    if (result & 2) {
        // The state goes in before the source is used, since FindStoreSet below takes the set
        // number from the document.
        doc.SetState(r.state);
        if ((mode & 5) == 5 && (r.state.displayFlags & FitDisplay::kDataCopy))
            doc.data_.dataSource = 0;
        // A positive mode is a point count and can be built now. The other modes are rebuilt in
        // DiagramEntry, after a stored diagram has been adopted.
        if (doc.grid_.pointMode > 0)
            doc.BuildSimulationGrid(doc.grid_.pointMode);
    }
    const char* error = nullptr;
    if (source == SourceR) {
        error = doc.client_ ? doc.client_->TransferDataSet(-2, true) : "Datentransfer nicht möglich!";
        if (!error && r.version >= 2)
            ApplyStoredSections(doc.data_.dataX, doc.data_.dataY, r.sections);
    } else if (source == SourceS) {
        FitReadArrays read;
        error = f.FindStoreSet(static_cast<uint32_t>(doc.data_.setNumber), read.a);
        if (!error && (!read.a[0] || !read.a[1]))
            error = DataFileErrorText(DFE_UnknownObject);
        if (!error)
            error = doc.TakeData(*read.a[0], *read.a[1], 3);
    }
    if (error) {
        result &= ~2;
        return error;
    }
    // Getting the data from elsewhere in the file may have moved the cursor, so the position is
    // found again from the record, past a stored data set if there is one.
    f.SetCursor(recordIndex);
    f.NextEntry();
    if (r.hasDataSet)
        return SkipFrom(f, f.Cursor(), XdfDataSet);
    return nullptr;
}

const char* FitDocument::StoredFitRead::Weights()
{
    if (!r.hasWeights)
        return nullptr;
    int32_t n = 0;
    const char* error = AtEntry(f, XdfArray, n);
    if (error)
        return error;
    const uint32_t at = f.Cursor();
    FitWeighting& w = doc.weighting_;
    if (!(result & 2)) {
        // The data were not taken, so the stored weights are not read either. The current mode
        // only loses its sign, and the entry is still skipped below.
        w.weightMode = static_cast<int16_t>(std::abs(w.weightMode));
    } else {
        Arry* read = nullptr;
        error = f.ReadArray(n, read, 0, static_cast<int32_t>(ArryElemType::Double));
        // Takes ownership before the error is tested, so an array delivered along with an error is
        // freed too.
        std::unique_ptr<Arry> owned(read);
        if (!error && owned) {
            Arry keep;
            keep.Swap(w.weights);
            w.weights.Swap(*owned);
            // Runs before the comparison, so the shape tested against y is the one it leaves
            // behind.
            doc.WeightsFollowData();
            if (doc.data_.dataY.IsEmpty() || !w.weights.SameShape(doc.data_.dataY))
                error = kStoredWeightsMismatch;
        } else if (!error) {
            error = kStoredWeightsMismatch;
        }
        if (error) {
            // A failure turns the weighting off and sets bit 4, which lets the caller tell it from
            // other errors. The read stops here, so curves, diagram and function text are not
            // reached.
            doc.SetWeightMode(-1);
            result |= 4;
            return error;
        }
        doc.data_.dataCheck = -1;
    }
    return SkipFrom(f, at, XdfArray);
}

const char* FitDocument::StoredFitRead::Curves()
{
    for (int i = 0; i < r.curveCount; ++i) {
        int32_t n = 0;
        const char* error = AtEntry(f, XdfCurve, n);
        if (error)
            return error;
        const uint32_t at = f.Cursor();
        if (result & 2) {
            Curve read(2);
            if ((error = ReadCurve(f, n, read, nullptr, false, false)) != nullptr)
                return error;
            // Only the settings go into the window's curve. The arrays read with the record die
            // with the local curve, as the window draws its own data. Curves are replaced one by
            // one, so an error in a later one leaves the earlier ones changed.
            auto curve = std::make_unique<Curve>(2);
            curve->CopySettings(read);
            doc.curves_.plotCurves[static_cast<size_t>(i)] = std::move(curve);
        }
        if ((error = SkipFrom(f, at, XdfCurve)) != nullptr)
            return error;
    }
    return nullptr;
}

const char* FitDocument::StoredFitRead::DiagramEntry()
{
    FitView& view = doc.view_;
    // These flags depend on the version alone and are restored even when no data were taken and no
    // diagram is stored.
    if (r.version >= 3)
        view.SetDisplayFlags(r.viewFlags);
    if (!r.hasDiagram)
        return nullptr;
    int32_t n = 0;
    const char* error = AtEntry(f, XdfDiagram, n);
    if (error)
        return error;
    const uint32_t at = f.Cursor();
    if (result & 2) {
        auto diagram = std::make_unique<Diagram>();
        if ((error = ReadDiagram(f, n, *diagram, PlotFile::kEverything, nullptr, false)) != nullptr)
            return error;
        // The packed text position is taken out and cleared before the view gets the diagram, so
        // it does not stay in the live object.
        const uint32_t word = GetDiagramSpareWord(*diagram);
        SetDiagramSpareWord(*diagram, 0);
        // The data curve leaves the old diagram before that is replaced and joins the new one only
        // after it is adopted.
        view.DetachCurve(FitView::kDataCurve);
        view.AdoptDiagram(std::move(diagram));
        // Without the marker bit no position was stored, and the view keeps the one it has. A
        // plain test for zero coordinates could not tell this from a text at the origin.
        if (word & 0x80000000u) {
            double x = 0.0, y = 0.0;
            UnpackFitTextPos(word, x, y);
            view.SetTextPos(x, y);
        }
        view.AttachCurve(FitView::kDataCurve);
        if (doc.grid_.pointMode < 1)
            doc.BuildSimulationGrid(doc.grid_.pointMode);
    }
    return SkipFrom(f, at, XdfDiagram);
}

// Returns the text it is given, so a failing step can undo the model and report the error in one
// statement. Bit 1 is cleared because Head had already counted the model as read.
const char* FitDocument::StoredFitRead::DropModel(const char* text)
{
    doc.CloseModel();
    doc.ResetAfterModelChange(true);
    result &= ~1;
    return text;
}

const char* FitDocument::StoredFitRead::UserFunction()
{
    FitModel* model = doc.model_.get();
    if (model && model->Id() == FitModelUser && !r.hasUserText)
        return DropModel(DataFileErrorText(DFE_UnknownObject));
    if (!r.hasUserText || !model)
        return nullptr;
    // WriteFit writes the first of these types; the second is accepted as well. Any other entry
    // here means the text is not where the record promises it, and the model goes.
    if (f.CurrentType() != XdfStrings && f.CurrentType() != XdfString)
        return DropModel(DataFileErrorText(DFE_UnknownObject));
    const uint32_t at = f.Cursor();
    const char* error = model->LoadUserFunction(f);
    // Puts the cursor one entry past the text, however far the loading moved it and even when it
    // failed.
    f.SetCursor(at);
    f.NextEntry();
    if (error)
        return DropModel(error);
    // ModelChanged may alter the display flags. With mode bit 4 the value from before the call is
    // put back.
    const int16_t keep = doc.display_.displayFlags;
    doc.ModelChanged();
    if (mode & 4)
        doc.display_.displayFlags = keep;
    return nullptr;
}

// Head must succeed before anything else is tried, and it alone reports a result of 0 on failure.
// Later errors stop the steps, but the parameter text is still updated and the bits gained so far
// are returned, so a caller can see a model with failed weights. A version 0 fit ends after
// DataEntry.
const char* FitDocument::ReadFit(xdfile& f, int32_t ordinal, int mode, int* resultOut)
{
    StoredFitRead read{*this, f, mode, {}, {}};
    if (const char* error = read.Head(ordinal)) {
        if (resultOut)
            *resultOut = 0;
        return error;
    }
    const char* error = read.DataEntry();
    if (!error && read.r.version != 0) {
        // The order is that of the entries in the file, because each step starts at the cursor its
        // predecessor left.
        for (auto step : {&StoredFitRead::TakeSource, &StoredFitRead::Weights, &StoredFitRead::Curves,
                          &StoredFitRead::DiagramEntry, &StoredFitRead::UserFunction}) {
            if ((error = (read.*step)()) != nullptr)
                break;
        }
        if (!error) {
            std::copy(read.r.dialogState, read.r.dialogState + 8, files_.dialogState.begin());
            // The dialog shows the loaded fit's chi-square, as after its run.
            if (model_)
                model_->RememberChiSquare(data_.dataX, data_.dataY,
                                          weighting_.weightMode != 0 && !weighting_.weights.IsEmpty()
                                              ? &weighting_.weights
                                              : nullptr);
            if (view_.HasFitDialog()) {
                view_.RestoreDialogState(read.r.dialogState);
                view_.ShowDialogParameters(-1);
            }
            // The range dialog reopens only with data taken, mode bit 4 set and a position in the
            // record.
            if ((read.result & 2) && (mode & 4) && read.r.rangePos != FitModelRecord::kNoDialog)
                view_.OpenRangeDialogAt(read.r.rangePos);
            view_.FocusWindow();
        }
    }
    if ((read.result & 1) && model_ && !view_.HasFitDialog())
        ShowParameterText(false);
    else
        view_.SetParameterText("");
    if (resultOut)
        *resultOut = read.result;
    return error;
}

// Copies entry by entry without touching the document, with the same order and flags as the
// reading steps. The result is true only when the clipboard accepted the whole stream.
bool FitDocument::CopyStoredFit(const char* name, uint32_t index)
{
    xdfile file;
    if (!name || file.Open(name, 0) != nullptr)
        return false;
    bool ok = false;
    XtdMemFile clip;
    clip.InitForWriting(0, "");
    // The lambda lets any failure leave by a plain return while the file is still closed
    // afterwards. ok becomes true only at its very end.
    [&] {
        if (index > file.LastEntry() || file.GetEntryType(index) != XdfCurveFit)
            return;
        const int32_t ordinal = file.GetOrdinal(static_cast<int32_t>(index), XdfCurveFit);
        uint8_t bytes[FitModelRecord::kSize];
        uint16_t key = 0;
        if (file.ReadBlock(ordinal, XdfCurveFit, bytes, sizeof bytes, &key) != nullptr)
            return;
        FitModelRecord r;
        ReadRecord(r, bytes);
        Sanitize(r);
        if (r.version == 0) {
            FitModelHead head;
            ReadRecord(head, r.head);
            // For version 0 a scratch model tries the head, so a fit whose model cannot be
            // restored is not copied.
            if (head.id != FitModelNone) {
                FitModel check;
                if (check.FromRecord(r.head, FitModelHead::kSize) != nullptr)
                    return;
            }
            r.hasDataSet = (head.flagWord & kNoDataSetBit) ? 0 : 1;
            r.hasUserText = r.hasWeights = r.curveCount = r.hasDiagram = 0;
        }
        // The bytes go out as they were read. The sanitized values only steer this copy, and
        // ReadFit sanitizes again when the fit is pasted.
        if (clip.WriteBlock(XdfCurveFit, bytes, sizeof bytes, key) != nullptr)
            return;
        file.SetCursor(index);
        file.NextEntry();
        int32_t n = 0;
        // Each piece is read from the file and written to the stream in turn.
        auto piece = [&](uint16_t type, auto&& copy) {
            if (AtEntry(file, type, n) != nullptr)
                return false;
            const uint32_t at = file.Cursor();
            return copy() && SkipFrom(file, at, type) == nullptr;
        };
        if (r.hasDataSet && !piece(XdfDataSet, [&] {
                FitReadArrays read;
                std::string title;
                uint16_t firstKey = 0;
                // Taken while the cursor is still on the entry, before the arrays are read, and
                // written back as the key of the copy.
                const int32_t entryKey = file.GetCurrentKey();
                const int count = r.version == 0 || r.state.dataDims == 2 ? 2 : 30000;
                if (file.ReadDataSetArrays(n, read.a, count, -1, &title, &firstKey) != nullptr)
                    return false;
                const Arry* arrays[3] = {read.a[0], read.a[1], read.a[2]};
                // A third array is passed on when the set has one, whereas StoredData uses only
                // the first two.
                const int stored = read.a[2] ? 3 : 2;
                return clip.WriteArrays(arrays, stored, 0, title.c_str(), static_cast<uint16_t>(entryKey)) == nullptr;
            }))
            return;
        if (r.hasWeights && !piece(XdfArray, [&] {
                Arry* read = nullptr;
                const char* error = file.ReadArray(n, read, 0, -1);
                std::unique_ptr<Arry> owned(read);
                return !error && owned && clip.WriteArray(*owned, 0, 0) == nullptr;
            }))
            return;
        for (int i = 0; i < r.curveCount; ++i)
            if (!piece(XdfCurve, [&] {
                    Curve c(2);
                    return ReadCurve(file, n, c, nullptr, false, false) == nullptr &&
                           WriteCurve(clip, c, 0, "", false) == nullptr;
                }))
                return;
        if (r.hasDiagram && !piece(XdfDiagram, [&] {
                Diagram d;
                return ReadDiagram(file, n, d, PlotFile::kEverything, nullptr, false) == nullptr &&
                       WriteDiagram(clip, d, PlotFile::kBareKey, "") == nullptr;
            }))
            return;
        if (r.hasUserText && !piece(XdfStrings, [&] {
                NewStr text;
                // The text is copied without being compiled; that happens in UserFunction when the
                // fit is read. A null text is written as an empty string, so the entry the record
                // announces is still there.
                return file.ReadStrings(-1, text) == nullptr &&
                       clip.WriteCString(text.Text() ? text.Text() : "", 0, XdfStrings) == nullptr;
            }))
            return;
        ok = true;
    }();
    (void)file.Close(false);
    // The stream must be closed successfully before its bytes and length are used. After a failed
    // copy it is not closed this way, and nothing reaches the clipboard.
    if (!ok || clip.Close(true) != nullptr || !client_)
        return false;
    return client_->PutFitOnClipboard(clip.Bytes(), clip.DataLength()) == nullptr;
}
