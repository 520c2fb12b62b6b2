// The pixel loops: A.FORRGB(variable, counter, mask) and its RGBA and 16-bit
// variants load the first channel of the picture into the variable and hand
// the loop record to the host, whose block machine runs the body once per
// channel (Store, Next, Load between the passes).
#include "script/CmdPixelLoop.h"

#include "base/Arry.h"
#include "script/CmdArgs.h"
#include "script/CmdBuiltins.h"
#include "script/CmdColorChannels.h"
#include "script/CmdHost.h"
#include "script/CmdSession.h"
#include "script/CmdSymbolTable.h"

// Walks a picture's colour channels in ascending order, turning one channel at a time into a plain
// number array and writing it back. PixelLoop checks the arguments, builds the record, calls Start
// and the first Load, and passes it to the host, which goes on with Store, Next and Load. Load and
// Store both work on channel_, so they need a Start that answered true.
CmdPixelLoopState::CmdPixelLoopState(const Arry& source, int32_t targetRow, Arry* target, double* counter,
                                     uint32_t mask, bool sixteen)
    : mask_(mask), sixteen_(sixteen), counter_(counter), targetRow_(targetRow), target_(target)
{
    // Shared elements let what Store writes into source_ appear in the caller's picture.
    source_.Assign(source, ArryCopyMode::Share);
}

Arry* CmdPixelLoopState::Target() const
{
    if (targetRow_ < 0)
        return target_;
    const CmdValue& value = CmdSymbolTable::Global().Row(targetRow_).value;
    // The body may have put another kind of value into the variable; Load and Store then skip
    // their work.
    return value.Kind() == CmdValueKind::ArrayVar ? value.ArrayPtr() : nullptr;
}

bool CmdPixelLoopState::Advance(int from)
{
    // With mask 5, a search from 0 stops at 0, from 1 at 2, and from 3 finds nothing; bits above 3
    // are ignored. A failed search leaves channel_ and the counter on the last channel.
    for (int c = from; c < 4; ++c) {
        if (mask_ & (1u << c)) {
            channel_ = c;
            if (counter_)
                *counter_ = c;
            return true;
        }
    }
    return false;
}

bool CmdPixelLoopState::Start()
{
    return Advance(0);
}

bool CmdPixelLoopState::Next()
{
    // Without the first test, channel_ -1 would make Next begin the loop in place of Start.
    return channel_ >= 0 && Advance(channel_ + 1);
}

void CmdPixelLoopState::Load()
{
    Arry* target = Target();
    if (!target)
        return;
    // The block of the previous channel takes the next one in one pass,
    // unless an element reference of the body still points into it.
    if (!CmdSession::IsNoted(*target) && CopyRgbChannelInto(*target, source_, channel_, sixteen_))
        return;
    // Reached for a noted block or one that could not take the channel; the old storage is retired
    // before the target is set up anew.
    CmdSession::RetireStorage(*target);
    if (InitRgbChannelCopy(*target, source_, channel_, sixteen_))
        return;
    // Last resort in two steps: the whole picture is copied as Double, then reduced to the channel
    // in place.
    target->InitCopy(source_, ArryElemType::Double, 0);
    if (sixteen_)
        ExtractRgb16Channel(*target, channel_);
    else
        ExtractRgbChannel(*target, channel_);
}

void CmdPixelLoopState::Store()
{
    const Arry* target = Target();
    // A missing or emptied array leaves this channel of the picture as it was.
    if (!target || target->RecordCount() == 0)
        return;
    if (sixteen_)
        SetRgb16ChannelFrom(source_, *target, channel_);
    else
        SetRgbChannelFrom(source_, *target, channel_);
}

namespace {

template <uint32_t DefaultMask, bool Sixteen>
void PixelLoop(CmdValue& result, int32_t, CmdValue* args, int32_t count)
{
    CmdFailTooFew(count < 2);
    Arry* source = CmdArgStaticArrayInit(args[0]);
    CmdFailIf(!args[1].IsStaticArray(true), "Die erste Variable muss ein Feld aufnehmen können!");
    Arry* target = CmdArgStaticArray(args[1], true);
    const int32_t targetRow = args[1].Kind() == CmdValueKind::ArrayVar ? CmdFindVariableRow(args[1]) : -1;
    // Only a number variable's own double outlives the loop body.
    double* counter = nullptr;
    if (count > 2 && args[2].Kind() == CmdValueKind::NumberRef) {
        counter = args[2].ElementPtr();
        // The counter reads 0 even when the mask selects no channel.
        if (counter)
            *counter = 0;
    }
    // Default 7 covers red, green and blue, 15 adds alpha. FORRGBA(V, N, 5) visits channels 0 and
    // 2, so its counters add up to 2.
    int32_t mask = static_cast<int32_t>(DefaultMask);
    if (count > 3)
        CmdArgOptInt(args[3], &mask);
    CmdPixelLoopState state(*source, targetRow, target, counter, static_cast<uint32_t>(mask), Sixteen);
    if (state.Start()) {
        state.Load();
        CmdOnHost([&](CmdHost& host) { return host.ForRgb(state); });
        // Uses the record's own view, since the body may have undefined the picture variable
        // behind source.
        CmdNotifyArrayChanged(&state.Source());
    }
    result.Assign(args[0]);
}

constexpr CmdRowSpec kPixelLoopRows[] = {
    {"FORRGB16", 4, 2, PixelLoop<7, true>,
     {"a, v, [counter], [mask]",
      "runs the block after it once per colour channel of the 16-bit colours in a (red, green, blue, or the channels of mask: 1 red, 2 green, 4 blue, 8 alpha): v holds the channel's values, the counter the channel's number, and what the block leaves in v goes back into that channel",
      "VAR A, V, N; A = VECTOR(RGB16(100, 200, 300)); A.FORRGB16(V, N) { V = V * 2 }; PRINT(FORMAT(\"%g, %g\", RED16(A[0]), BLUE16(A[0])))",
      "200, 600"}},
    {"FORRGBA16", 4, 2, PixelLoop<15, true>,
     {"a, v, [counter], [mask]",
      "as FORRGB16 with the fourth word as a fourth channel (counter 3)",
      "VAR A, V, N, S; A = VECTOR(RGB16(1, 2, 3, 4)); S = 0; A.FORRGBA16(V, N) { S += N }; PRINT(S)",
      "6"}},
    {"FORRGB", 4, 2, PixelLoop<7, false>,
     {"a, v, [counter], [mask]",
      "as FORRGB16 for 8-bit colours",
      "VAR A, V, N; A = VECTOR(RGB(10, 20, 30)); A.FORRGB(V, N) { V = V + 1 }; PRINT(FORMAT(\"%g, %g\", RED(A[0]), BLUE(A[0])))",
      "11, 31"}},
    {"FORRGBA", 4, 2, PixelLoop<15, false>,
     {"a, v, [counter], [mask]",
      "as FORRGB with alpha as a fourth channel (counter 3)",
      "VAR A, V, N, S; A = VECTOR(RGB(1, 2, 3, 4)); S = 0; A.FORRGBA(V, N, 5) { S += N }; PRINT(S)",
      "2"}},
};

}  // namespace

CmdRowList CmdPixelLoopRows()
{
    return kPixelLoopRows;
}
