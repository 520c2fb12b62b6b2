// The shared steps of the data-set commands (finding a set, the shape check,
// the routing of the Filter menu) and the Math menu: one elementary function
// or constant applied to every visible element of X, Y or Z in double
// precision, the result written back in the array's own element type.
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>

#include "base/Arry.h"
#include "base/Errors.h"
#include "data/DataSetStore.h"
#include "data/SetCommandRules.h"
#include "data/SetCommands.h"

namespace {

// Applies an elementary function to one array of a set and forwards the Filter commands to the
// methods that carry them out. MathCommand splits the command number into function and array, asks
// for a constant where one is needed, and runs MapVisible inside Guard, which turns the failures
// it catches into messages and false. ShowSet comes last and is skipped after such a failure.
// Confirmed constants stay in memory_ and are offered the next time.
constexpr double kLn10 = 2.302585092994046;
constexpr double kLargest = 1.797693e+308;

struct ConstantQuestion {
    const char* caption;
    const char* prompt;
};

// Indexed by family - 17, so the order must match families 17 to 19 in MapAll.
const ConstantQuestion kConstantQuestions[3] = {
    {"Zahlenwert zu einem Datenfeld addieren:", "Zum Datenfeld addieren:"},
    {"Datenfeld mit Zahlenwert multiplizieren:", "Datenfeld multiplizieren mit:"},
    {"Datenfeld durch Zahlenwert dividieren:", "Datenfeld dividieren durch:"},
};

// The function of a family at x; c is the constant of the families 17-19.
template <int F>
void MapAll(double* v, size_t n, double c)
{
    for (size_t i = 0; i < n; ++i) {
        const double x = v[i];
        double r;
        // F is fixed at compile time, so each instance loops over a single formula. Arguments
        // outside its domain are not filtered: log10(0) becomes minus infinity and sqrt(-1) NaN.
        if constexpr (F == 0) r = std::log10(x);
        else if constexpr (F == 1) r = std::exp(x * kLn10);
        else if constexpr (F == 2) r = std::log(x);
        else if constexpr (F == 3) r = std::exp(x);
        else if constexpr (F == 4) r = 1.0 / x;
        else if constexpr (F == 5) r = x * x;
        else if constexpr (F == 6) r = std::sqrt(x);
        else if constexpr (F == 7) r = std::fabs(x);
        else if constexpr (F == 8) r = std::sin(x);
        else if constexpr (F == 9) r = std::cos(x);
        else if constexpr (F == 10) r = std::tan(x);
        else if constexpr (F == 11) r = std::asin(x);
        else if constexpr (F == 12) r = std::acos(x);
        else if constexpr (F == 13) r = std::atan(x);
        else if constexpr (F == 14) r = std::sinh(x);
        else if constexpr (F == 15) r = std::cosh(x);
        else if constexpr (F == 16) r = std::tanh(x);
        else if constexpr (F == 17) r = c + x;
        else if constexpr (F == 18) r = c * x;
        else r = x / c;
        v[i] = r;
    }
}

using MapFn = void (*)(double*, size_t, double);

template <int... F>
constexpr auto MakeTable(std::integer_sequence<int, F...>)
{
    return std::array<MapFn, sizeof...(F)>{&MapAll<F>...};
}

// Entry k is MapAll<k>; another function needs a larger count here and a wider family check in
// MathCommand.
constexpr auto kFamilies = MakeTable(std::make_integer_sequence<int, 20>{});

// The visible elements as compact doubles, mapped, then written back; the
// array is untouched until the values are whole.
void MapVisible(Arry& a, int family, double c)
{
    Arry values;
    values.InitCopy(a, ArryElemType::Double, 0);
    // The cast relies on InitCopy having been asked for Double elements. The table lookup has no
    // range check, so family must already be 0..19.
    kFamilies[static_cast<size_t>(family)](reinterpret_cast<double*>(values.Data()),
                                           static_cast<size_t>(values.GetElemCount()), c);
    a.CopyValues(values);
}

}  // namespace

QuelmoData* SetCommands::Set(int32_t n) const
{
    // Cast to unsigned, -1 would become 4294967295, so negative numbers are turned away first.
    return n >= 0 ? store_.GetSet(static_cast<uint32_t>(n)) : nullptr;
}

// Returns true only when work ran to its end, which callers use to decide whether to publish the
// set. Exceptions of other types pass through.
bool SetCommands::Guard(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const AnyError& e) {
        ShowError(e.What());
    } catch (const std::bad_alloc&) {
        host_.ReportSetCreationError(nullptr);
    }
    return false;
}

bool SetCommands::GuardBusy(const std::function<void()>& work)
{
    host_.SetBusy(true);
    // Guard shows its message while the host is still busy; a failure it catches comes back as
    // false, so the busy state ends after it too.
    const bool done = Guard(work);
    host_.SetBusy(false);
    return done;
}

bool SetCommands::CheckSetDims(int32_t set, int dims)
{
    const QuelmoData* s = Set(set);
    // A missing set counts as shape 0 and so gets the message as well.
    const uint32_t shape = s ? s->GetShape() : 0;
    const bool fits = dims == 2 ? (shape & DSS_XYPairs) != 0 : (shape & (DSS_Grid | DSS_Points)) != 0;
    if (fits)
        return true;
    char text[96];
    std::snprintf(text, sizeof text, "Der Datensatz %d ist nicht %d-dimensional initialisiert!", set + 1, dims);
    ShowError(text);
    return false;
}

void SetCommands::MathCommand(int command, int32_t set)
{
    QuelmoData* s = Set(set);
    // Each function takes five numbers: 7388 gives k 87, family 17 and axis 2, which adds a
    // constant to Y. Remainders 0 and 4 stand for no array and are ignored.
    const int k = command - 7301;
    const int family = k / 5, axis = k % 5;
    if (!s || k < 0 || family > 19 || axis < 1 || axis > 3)
        return;
    Arry& a = axis == 1 ? s->X : axis == 2 ? s->Y : s->Z;
    if (a.IsEmpty() || a.GetElemCount() == 0) {
        ShowError("Das gewählte Datenfeld ist nicht geeignet initialisiert!");
        return;
    }
    bool apply = true;
    double c = 0.0;
    if (family >= 17) {
        // Written back only on confirmation, so a cancelled dialog keeps the earlier proposal.
        double* remembered[3] = {&memory_.addend, &memory_.factor, &memory_.divisor};
        const ConstantQuestion& q = kConstantQuestions[family - 17];
        double value = *remembered[family - 17];
        apply = host_.AskNumber(q.caption, q.prompt, value, -kLargest, kLargest);
        if (apply)
            *remembered[family - 17] = c = value;
    }
    if (apply && !Guard([&] { MapVisible(a, family, c); }))
        return;
    // Published also when the constant was not confirmed.
    store_.ShowSet(set, true);
}

void SetCommands::FilterCommand(int command, int32_t set)
{
    switch (command) {
    case 7131: SmoothSet(SM_Mean, set); break;
    case 7132: SmoothSet(SM_Median, set); break;
    case 7133: SmoothSet(SM_SavitzkyGolay, set); break;
    case 7134: DifferentiateSet(set); break;
    case 7135: UndoDerivative(set); break;
    case 7136: IntegrateSet(set); break;
    case 7137: SwapXY(set); break;
    case 7139: case 7140: case 7141: ResampleSet(command - 7139, set); break;
    // The offset becomes the sort key, 0 for X to 2 for Z; 7147 below thus sorts by Y in
    // descending order.
    case 7143: case 7144: case 7145: SortSet(set, command - 7143, true); break;
    case 7146: case 7147: case 7148: SortSet(set, command - 7146, false); break;
    case 7149: ReverseOrder(set); break;
    case 7151: ReduceToSection(set); break;
    case 7152: case 7153: case 7154: ConvertShape(command, set); break;
    case 7155: GridFromTriangulation(set, 0); break;
    case 7156: GridFromTriangulation(set, 2); break;
    case 7157: TriangulateSet(set); break;
    default: break;
    }
}
