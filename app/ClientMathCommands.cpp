// The client's Math, Filter and Analysis commands (see ClientMathCommands.h).
#include "app/ClientMathCommands.h"

#include "app/ClientCommands.h"
#include "app/ClientSetCommands.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetCommandRules.h"
#include "data/SetCommands.h"
#include "platform/Commands.h"

namespace {

// Runs fn on the commands over the client's store and questions.
template <typename Fn>
auto WithCommands(QWidget& window, DataSetStore& sets, ClientSetNotices& notices, Fn fn)
{
    // Both objects live on the stack for this one call, with the host declared first so that it
    // outlives the commands built on it. Whatever fn returns must therefore not point into either
    // of them; the callers below return a bool or nothing, and the plain auto return type fits
    // both.
    ClientSetCommandHost host(window, notices);
    SetCommands commands(sets, host, RememberedSetCommandValues());
    return fn(commands);
}

using MathCmds = ClientMathCommands;

}  // namespace

// Three kinds of row stand here. Filter commands have a handler and an enabler, the popup rows
// have a null handler because they only open a submenu, and the analysis and math rows name no
// enabler. The last row covers the whole range from CM_MATH_FIRST to CM_MATH_LAST with one
// handler. As many ids share a handler, the handlers have to tell the commands apart by the id
// they are given.
const CommandRow<ClientMathCommands> ClientMathCommands::kRows[] = {
    Command<MathCmds>(CM_MEAN, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_MEDIAN, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SAVITZKYGOLAY, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_DERIVATIVE, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_INTEGRALVALUE, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_INTEGRAL, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SWAPXY, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_EQUIDISTANTPOPUP, nullptr, &MathCmds::CeFilterPopup),
    Command<MathCmds>(CM_EQUIDISTANTX, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_EQUIDISTANTY, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_EQUIDISTANTZ, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTPOPUP, nullptr, &MathCmds::CeFilterPopup),
    Command<MathCmds>(CM_SORTUPX, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTUPY, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTUPZ, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTDOWNX, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTDOWNY, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_SORTDOWNZ, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_REVERSE, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_RESHAPEPOPUP, nullptr, &MathCmds::CeFilterPopup),
    Command<MathCmds>(CM_CUTTOSECTIONS, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_GRIDTOLISTBYROWS, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_GRIDTOLISTBYCOLUMNS, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_LISTTOGRID, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_INTERPOLATEZ, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_RESAMPLETOGRID, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_TRIANGULATE, &MathCmds::CmFilterCommand, &MathCmds::CeFilterCommand),
    Command<MathCmds>(CM_ADDSETS, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_SUBSETS, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_MULSETS, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_DIVSETS, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_ADDSETSEXTRA, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_SUBSETSEXTRA, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_MULSETSEXTRA, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_DIVSETSEXTRA, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_CONVOLVE, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_DECONVOLVE, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_REALFFT, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_INVREALFFT, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_FFT, &MathCmds::CmAnalysisCommand),
    Command<MathCmds>(CM_IFFT, &MathCmds::CmAnalysisCommand),
    Commands<MathCmds>(CM_MATH_FIRST, CM_MATH_LAST, &MathCmds::CmMathCommand),
};

// Built from kRows, which is defined above it in the same file; keep that order, since statics of
// one file are initialised from top to bottom.
const CommandTable<ClientMathCommands> ClientMathCommands::kTable{ClientMathCommands::kRows};

bool ClientMathCommands::CheckSetDims(int32_t set, int dims)
{
    // The lambda hands the command's bool back through WithCommands, so the caller learns whether
    // the set fits after the temporary command object is gone.
    return WithCommands(window_, sets_, notices_, [&](SetCommands& c) { return c.CheckSetDims(set, dims); });
}

void ClientMathCommands::MathCommand(int command, int32_t set)
{
    WithCommands(window_, sets_, notices_, [&](SetCommands& c) { c.MathCommand(command, set); });
}

void ClientMathCommands::FilterCommand(int command, int32_t set)
{
    WithCommands(window_, sets_, notices_, [&](SetCommands& c) { c.FilterCommand(command, set); });
}

void ClientMathCommands::ResampleSet(int axis, int32_t set)
{
    WithCommands(window_, sets_, notices_, [&](SetCommands& c) { c.ResampleSet(axis, set); });
}

void ClientMathCommands::SmoothSet(int mode, int32_t set)
{
    WithCommands(window_, sets_, notices_, [&](SetCommands& c) { c.SmoothSet(mode, set); });
}

// Needs only the shape of the active set, so it asks the rule directly and builds no command
// object. Without a set the shape counts as 0, and the rule then decides on that value.
bool ClientMathCommands::EnableSmoothing(int mode) const
{
    const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(sets_.ActiveSet()));
    return SmoothingEnabled(mode, set ? set->GetShape() : 0);
}

void ClientMathCommands::GridFromTriangulation(int32_t set, int mode)
{
    WithCommands(window_, sets_, notices_, [&](SetCommands& c) { c.GridFromTriangulation(set, mode); });
}

bool ClientMathCommands::AssignSet(int32_t dest, int32_t src)
{
    return WithCommands(window_, sets_, notices_, [&](SetCommands& c) { return c.AssignSet(dest, src); });
}

// The mode is passed on unchanged. CmAnalysisCommand below derives it from the menu id, so the
// numbering there and the one expected by SetCommands must stay in step.
bool ClientMathCommands::TwoSetCommand(int mode)
{
    return WithCommands(window_, sets_, notices_, [&](SetCommands& c) { return c.TwoSetCommand(mode); });
}

bool ClientMathCommands::FourierCommand(int command)
{
    return WithCommands(window_, sets_, notices_, [&](SetCommands& c) { return c.FourierCommand(command); });
}

void ClientMathCommands::CmMathCommand(int id, int, QObject*)
{
    // The target is the set active when the command runs; callers with another set in mind use
    // MathCommand directly.
    MathCommand(id, sets_.ActiveSet());
}

void ClientMathCommands::CmFilterCommand(int id, int, QObject*)
{
    FilterCommand(id, sets_.ActiveSet());
}

// One enabler serves all the filter rows: ce.id says which command is being asked about, and the
// rule weighs it against the shape of the active set, or 0 when there is none.
void ClientMathCommands::CeFilterCommand(CommandEnabler& ce)
{
    const QuelmoData* set = sets_.GetSet(static_cast<uint32_t>(sets_.ActiveSet()));
    ce.Enable(SetCommandEnabled(ce.id, set ? set->GetShape() : 0));
}

// Turns menu ids into the mode numbers of TwoSetCommand and FourierCommand by subtraction, so the
// ids within each group must stay consecutive and in the order of the modes. For example 7415
// gives 7415 - 7414 = 1, and 7422 gives 4 + 7422 - 7419 = 7, the last arithmetic mode. CM_REALFFT
// itself gives 10. An id outside the four groups does nothing, and the bool results are dropped
// because a menu handler has no one to report to.
void ClientMathCommands::CmAnalysisCommand(int id, int, QObject*)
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
