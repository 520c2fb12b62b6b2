// The stored form of a fit model: the 898-byte head written and read field
// by field, and the program text of a user-defined model from its own entry.
// Diode records keep T, cells, steps and tolerance in another order and the
// ideality factor scaled by the temperature.
#include "fit/FitModel.h"

#include <string>

#include "base/LevenMarqFit.h"
#include "base/NewStr.h"
#include "base/RecordIO.h"
#include "data/xdfile.h"

namespace {

const char kSizeError[] = "ERR_SZ";
const char kRecordUnknownModel[] = "Fitfunktion nicht identifizierbar!";
// What a stored function that compiles to nothing (an empty text) is told.
const char kNoUserFunctionText[] = "Mindestens 1 Parameter muss angegeben werden!";
const char kTooMany[] = "Zu viele Parameter für den Export ins alte Format!";

// Temperature in °C at which stored ideality factors are given.
constexpr double kStoredKelvin = 293.15;

// Whether a stored count fits the model.
bool CountFits(const FitModelDesc& desc, int count)
{
    if (count < 0 || count > kFitMaxParams)
        return false;
    switch (desc.id) {
    case FitModelUser: return true;
    case FitModelDiode: return count >= 7 && count <= 9;
    default: break;
    }
    if (!desc.countFn)
        return count == desc.paramCount;
    double values[kFitMaxParams];
    uint16_t flags[kFitMaxParams];
    const int low = desc.countFn(desc.minCount, values, flags);
    return count >= low && count <= desc.maxParams;
}

}  // namespace

const char* FitModel::ToRecord(uint8_t* record, size_t size, uint16_t flagWord)
{
    if (size != FitModelHead::kSize)
        return kSizeError;
    const UserParamBlock& block = function_.Params();
    if (block.count > kFitMaxParams)
        return kTooMany;
    FitModelHead head;
    head.id = id_;
    head.count = static_cast<int16_t>(block.count);
    head.name = name_;
    head.flagWord = flagWord;
    head.format = format_;
    for (int32_t i = 0; i < block.count; ++i) {
        head.values[i] = block.values[static_cast<size_t>(i)];
        head.flags[i] = static_cast<int16_t>(block.flags[static_cast<size_t>(i)]);
    }
    if (id_ == FitModelDiode && block.count >= 9) {
        const double t = head.values[5];
        const double cells = head.values[6];
        head.values[5] = head.values[7];
        head.values[6] = head.values[8];
        head.values[7] = t;
        head.values[8] = cells;
        head.values[1] *= (t + 273.15) / kStoredKelvin;
    }
    flagWord_ = flagWord;
    WriteRecord(head, record);
    return nullptr;
}

const char* FitModel::FromRecord(const uint8_t* record, size_t size)
{
    if (size != FitModelHead::kSize)
        return kSizeError;
    FitModelHead head;
    ReadRecord(head, record);
    const FitModelDesc* desc = FindFitModel(head.id);
    if (!desc || !CountFits(*desc, head.count))
        return kRecordUnknownModel;
    if (desc->id == FitModelDiode) {
        double t = 25.0;
        double cells = 1.0;
        if (head.count < 8) {
            head.count = 9;
            head.flags[7] = head.flags[8] = static_cast<int16_t>(kFitParamSetting);
        } else {
            t = head.values[7];
            cells = head.values[8];
        }
        const double steps = head.values[5];
        const double tolerance = head.values[6];
        head.values[5] = t;
        head.values[6] = cells;
        head.values[7] = steps;
        head.values[8] = tolerance;
        head.values[1] *= kStoredKelvin / (t + 273.15);
    }
    id_ = head.id;
    name_ = head.name;
    flagWord_ = head.flagWord;
    UserParamBlock& block = function_.Params();
    block.Reserve(kFitMaxParams);
    block.count = head.count;
    for (int i = 0; i < head.count; ++i) {
        block.values[static_cast<size_t>(i)] = head.values[i];
        block.flags[static_cast<size_t>(i)] = static_cast<uint16_t>(head.flags[i]);
    }
    // Rebuild gives a built-in model its formula text, the format text from
    // the label list and the engine; a user-defined model keeps its text.
    Rebuild(false);
    function_.History().Clear();
    return nullptr;
}

const char* FitModel::LoadUserFunction(xdfile& file)
{
    NewStr stored;
    if (const char* error = file.ReadStrings(-1, stored))
        return error;
    function_.StoreText(stored.Text() ? stored.Text() : "");
    UserParamBlock kept;
    kept.CopyValuesAndFlags(function_.Params());
    const int32_t n = function_.Check(nullptr, nullptr, false);
    const UserFunctionCode& code = function_.Code();
    if (n <= 0 || !code.Error().empty() || !code.IsCompiled()) {
        // Kept beyond this model: a failed load closes it before the text is shown.
        static thread_local std::string failure;
        failure = code.Error().empty() ? kNoUserFunctionText : code.Error();
        return failure.c_str();
    }
    // The compiled tree points into the parameter block: the kept values go
    // back only into a block of the same count, which is never reallocated.
    if (kept.count == function_.Params().count)
        function_.Params().CopyValuesAndFlags(kept);
    if (nonlinear_) {
        const FitModelDesc* desc = FindFitModel(FitModelUser);
        nonlinear_->Rebind(EngineParams(), desc->point, desc->limit);
        restart_ = false;
    } else {
        Rebuild(false);
    }
    return nullptr;
}
