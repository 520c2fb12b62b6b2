/*
 * Keeps a private copy of the fit weights that can be refilled, overwritten or computed, and
 * touches the document only on acceptance. The constructor takes the starting values and, for
 * individual weights, remembers their storage address and section. The filling methods change the
 * copy alone. The caller should get the acceptance question first, since accepting does no checks
 * itself; the question compares the document's present state with what the constructor remembered.
 */
#include "fit/FitWeightEdit.h"

#include <algorithm>
#include <cmath>

#include "fit/FitArrays.h"
#include "fit/FitDocument.h"
#include "script/CmdContext.h"
#include "script/CmdRun.h"

namespace {

const char kShapeChanged[] =
    "Die Form der Fitdaten wurde geändert und passt nicht mehr zu den Gewichten!\n"
    "                    Trotzdem beenden? (Die Gewichte gehen dabei verloren!)";
const char kSectionChanged[] =
    "Der Ausschnitt der Fitdaten wurde geändert!\nSollen die Gewichte auf den neuen Ausschnitt übertragen werden?)";
const char kReplaced[] = "Die Fitdaten oder -einstellungen wurden geändert: Die (neuen) Gewichte trotzdem übernehmen?)";
const char kNoNumbers[] = "Das Ergebnis der Formel ist keine Zahl und kein Zahlenfeld!";

double One(double)
{
    return 1.0;
}

// Start and count of each dimension; step and extent are read but left out, so they play no part
// in comparisons.
std::vector<std::pair<uint32_t, uint32_t>> Section(const Arry& a)
{
    std::vector<std::pair<uint32_t, uint32_t>> s;
    for (int d = 0; d < a.Rank(); ++d) {
        uint32_t start = 0, count = 0, step = 0, extent = 0;
        a.GetDimInfo(d, &start, &count, &step, &extent);
        s.emplace_back(start, count);
    }
    return s;
}

bool IsNumeric(ArryElemType t)
{
    return t != ArryElemType::Complex && static_cast<int>(t) < 7;
}

}  // namespace

// One string shared by all instances, so a formula outlives the object that computed it.
std::string& FitWeightEdit::Formula()
{
    static std::string formula;
    return formula;
}

FitWeightEdit::FitWeightEdit(FitDocument& doc) : doc_(doc)
{
    const bool fits = !doc.Weighting().weights.IsEmpty() && !doc.Data().dataY.IsEmpty() &&
                      doc.Weighting().weights.SameShape(doc.Data().dataY);
    if (fits) {
        edited_ = FitCompactCopy(doc.Weighting().weights);
        // The sign of the mode is ignored, so 3 and -3 both count as individual weights. The
        // address kept here is only compared later, never read through.
        if (std::abs(doc.Weighting().weightMode) == 3) {
            shared_ = true;
            sharedData_ = doc.Weighting().weights.Data();
            sharedSection_ = Section(doc.Weighting().weights);
        }
    } else if (!doc.Data().dataY.IsEmpty()) {
        edited_.InitMapped(ArryElemType::Double, doc.Data().dataY, &One);
    }
}

double* FitWeightEdit::Values()
{
    // The storage is read as double, so whatever fills the copy must leave double elements in it.
    return edited_.IsEmpty() ? nullptr : reinterpret_cast<double*>(edited_.Data());
}

uint32_t FitWeightEdit::Count() const
{
    return edited_.IsEmpty() ? 0 : static_cast<uint32_t>(edited_.GetElemCount());
}

void FitWeightEdit::Fill(int rule)
{
    if (doc_.Data().dataY.IsEmpty())
        return;
    // Built aside and then swapped in, which gives the copy the present shape of the y data even
    // if that changed since construction. Rules other than 1 and 2 give 1.0.
    Arry filled;
    filled.InitMapped(ArryElemType::Double, doc_.Data().dataY, rule == 1 ? &FitInverseWeight : rule == 2 ? &FitExpWeight : &One);
    edited_.Swap(filled);
}

bool FitWeightEdit::TakeFrom(const Arry& source)
{
    // The shape test also guarantees that the copy below writes exactly as many values as there is
    // room for.
    if (edited_.IsEmpty() || source.IsEmpty() || !source.SameShape(edited_) || !IsNumeric(source.ElemType()))
        return false;
    const std::vector<double> values = FitValues(source);
    std::copy(values.begin(), values.end(), Values());
    return true;
}

const char* FitWeightEdit::Compute(const char* formula, CmdContext& context)
{
    // Stored before evaluation, so a formula that fails is remembered too.
    Formula() = formula ? formula : "";
    // The formula works on copies, so assignments to FX, FY or FW inside it cannot reach the
    // document or the edited weights.
    Arry fx = FitCompactCopy(doc_.Data().dataX);
    Arry fy = FitCompactCopy(doc_.Data().dataY);
    Arry fw = FitCompactCopy(edited_);
    CmdArgSet record;
    record.column[0] = &fx;
    record.column[1] = &fy;
    record.column[2] = &fw;
    CmdArgSet* records = &record;
    const char* const names[3] = {"FX", "FY", "FW"};
    // The context's arguments as they were come back afterwards.
    const int32_t oldCount = context.ArgCount(), oldColumns = context.ColumnsPerArg();
    std::vector<CmdArgSet*> oldRecords;
    std::vector<std::string> oldNameTexts;
    std::vector<const char*> oldNames;
    bool oldNamed = false;
    for (int32_t i = 0; i < oldCount; ++i) {
        oldRecords.push_back(context.ArgArray(i));
        for (int32_t c = 0; c < oldColumns; ++c) {
            const char* n = context.ArgName(i, c);
            oldNamed = oldNamed || n;
            oldNameTexts.emplace_back(n ? n : "");
        }
    }
    // Pointers are taken only once the list of texts is complete, because a growing vector moves
    // its strings and would leave earlier pointers dangling. An empty text stands for a missing
    // name.
    for (const std::string& n : oldNameTexts)
        oldNames.push_back(n.empty() ? nullptr : n.c_str());
    context.SetArgs(1, &records, 3, names);
    Arry result;
    const char* error = EvalExpression(Formula().c_str(), &context, &result, 1);
    // The text is copied into the member before the context is changed back, so the returned
    // pointer stays usable until a later failure overwrites it.
    if (error)
        error_ = error;
    context.SetArgs(oldCount, oldRecords.data(), oldColumns, oldNamed ? oldNames.data() : nullptr);
    if (error)
        return error_.c_str();
    if (result.IsEmpty() || !IsNumeric(result.ElemType()))
        return kNoNumbers;
    // A single number applies to every weight: a result of 0.5 with 100 weights sets all 100 to
    // 0.5. If there is just one weight of the same shape, the ordinary copy below handles it.
    if (result.GetElemCount() == 1 && !result.SameShape(edited_)) {
        const double v = FitValues(result).front();
        std::fill(Values(), Values() + Count(), v);
        return nullptr;
    }
    if (!result.SameShape(edited_))
        return kShapeMismatch;
    const std::vector<double> values = FitValues(result);
    std::copy(values.begin(), values.end(), Values());
    return nullptr;
}

// Checks run from the gravest to the mildest and the first hit wins. Shape comes first because
// weights of another shape cannot be applied; the other two matter only if individual weights were
// in use at the start.
const char* FitWeightEdit::AcceptQuestion() const
{
    if (doc_.Data().dataY.IsEmpty() || !edited_.SameShape(doc_.Data().dataY))
        return kShapeChanged;
    if (!shared_)
        return nullptr;
    if (doc_.Weighting().weights.IsEmpty() || doc_.Weighting().weights.Data() != sharedData_)
        return kReplaced;
    // Equal shapes can still show different parts of the data: a section (0, 50) against (10, 50)
    // has the same count but another start, and so raises the question.
    if (Section(doc_.Data().dataY) != sharedSection_)
        return kSectionChanged;
    return nullptr;
}

void FitWeightEdit::Accept(int choice)
{
    if (choice == 3)
        doc_.SetWeights(edited_);
    else
        doc_.SetWeightMode(choice);
    // Needed after either branch, since both change the weighting that the model's results depend
    // on.
    doc_.ModelModified();
}
