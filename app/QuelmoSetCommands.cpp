// The client's Math, Filter and Analysis commands: each forwards to the
// data-set commands on the store with the client's dialogs as their
// questions (see Quelmo.h).
#include "app/ClientCommands.h"
#include "app/ClientSetCommands.h"
#include "app/Quelmo.h"
#include "data/SetCommandRules.h"
#include "data/SetCommands.h"

namespace {

// Runs fn on the commands over the client's store and questions.
template <typename Fn>
auto WithCommands(Quelmo& client, Fn fn)
{
    // Host and commands are built anew for each call and end with it; what the user entered last
    // survives in the remembered values, which are passed in from outside.
    ClientSetCommandHost host(client);
    SetCommands commands(client.Sets(), host, RememberedSetCommandValues());
    return fn(commands);
}

}  // namespace

bool Quelmo::CheckSetDims(int32_t set, int dims)
{
    return WithCommands(*this, [&](SetCommands& c) { return c.CheckSetDims(set, dims); });
}

// The set is given by the caller, so a command can run on a set that is not active; CmMathCommand
// supplies the active one.
void Quelmo::MathCommand(int command, int32_t set)
{
    WithCommands(*this, [&](SetCommands& c) { c.MathCommand(command, set); });
}

void Quelmo::FilterCommand(int command, int32_t set)
{
    WithCommands(*this, [&](SetCommands& c) { c.FilterCommand(command, set); });
}

void Quelmo::ResampleSet(int axis, int32_t set)
{
    WithCommands(*this, [&](SetCommands& c) { c.ResampleSet(axis, set); });
}

void Quelmo::SmoothSet(int mode, int32_t set)
{
    WithCommands(*this, [&](SetCommands& c) { c.SmoothSet(mode, set); });
}

// Only reads the active set's shape and asks no questions, so it needs no command host and can be
// const. A missing set counts as shape 0.
bool Quelmo::EnableSmoothing(int mode) const
{
    const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(sets_.ActiveSet()));
    return SmoothingEnabled(mode, set ? set->GetShape() : 0);
}

void Quelmo::GridFromTriangulation(int32_t set, int mode)
{
    WithCommands(*this, [&](SetCommands& c) { c.GridFromTriangulation(set, mode); });
}

bool Quelmo::AssignSet(int32_t dest, int32_t src)
{
    return WithCommands(*this, [&](SetCommands& c) { return c.AssignSet(dest, src); });
}

// CmAnalysisCommand passes modes 0 to 9: four interpolated operations, four extrapolated ones,
// then convolution and deconvolution.
bool Quelmo::TwoSetCommand(int mode)
{
    return WithCommands(*this, [&](SetCommands& c) { return c.TwoSetCommand(mode); });
}

// The transforms continue that numbering from 10.
bool Quelmo::FourierCommand(int command)
{
    return WithCommands(*this, [&](SetCommands& c) { return c.FourierCommand(command); });
}

void Quelmo::CmMathCommand(int id, int, QObject*)
{
    MathCommand(id, sets_.ActiveSet());
}

void Quelmo::CmFilterCommand(int id, int, QObject*)
{
    FilterCommand(id, sets_.ActiveSet());
}

// One enabler serves all filter items: the item's own id and the active set's shape decide.
void Quelmo::CeFilterCommand(CommandEnabler& ce)
{
    const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(sets_.ActiveSet()));
    ce.Enable(SetCommandEnabled(ce.id, set ? set->GetShape() : 0));
}

// Modes are offsets within a run of ids, so the ids of each run must stay consecutive: 7416 gives
// mode 2, and 7421 gives 4 + 2 = 6. Ids outside the runs do nothing.
void Quelmo::CmAnalysisCommand(int id, int, QObject*)
{
    // Interpolated 7414-7417, extrapolated 7419-7422, then convolution,
    // deconvolution and the four transforms.
    if (id >= CM_ADDSETS && id <= CM_DIVSETS)
        TwoSetCommand(id - CM_ADDSETS);
    else if (id >= CM_ADDSETSEXTRA && id <= CM_DIVSETSEXTRA)
        TwoSetCommand(4 + id - CM_ADDSETSEXTRA);
    else if (id == CM_CONVOLVE || id == CM_DECONVOLVE)
        TwoSetCommand(id == CM_CONVOLVE ? 8 : 9);
    else if (id >= CM_REALFFT && id <= CM_IFFT)
        FourierCommand(10 + id - CM_REALFFT);
}
