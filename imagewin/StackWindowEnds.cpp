// The windows' side of a running stack (see StackWindowEnds.h).
#include "imagewin/StackWindowEnds.h"

#include <cerrno>
#include <cstdlib>

#include "imagewin/AlignMessages.h"
#include "imagewin/StackRun.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/Prompts.h"
#include "shell/PrivateMessages.h"
#include "ui/MessageBoxes.h"

namespace {
constexpr const char* kNoWeightText =
    "Dieses Bild enthält keine Gewichtung (Alpha-Layer)! Soll ein fester Wert angenommen werden?";
} // namespace

StackWindowEnds::StackWindowEnds(QWidget* resultWindow, QWidget* sourceWindow)
    : result_(resultWindow), source_(sourceWindow)
{
}

QWidget* StackWindowEnds::Owner() const
{
    // owner_ becomes null by itself when the dialog is destroyed, so later boxes fall back to the
    // result window.
    return owner_ ? owner_.data() : result_.data();
}

int StackWindowEnds::PassDone(StackJob& job)
{
    // A result window that has gone takes no result.
    if (!result_)
        return PassDiscard;
    // run_ is a plain pointer owned by the result window, so it may be used only after the check
    // of result_ above. The code -5 reports a pass that ended normally.
    return run_ ? run_->PassDone(job, -5) : PassFinish;
}

void StackWindowEnds::FileError(const std::string& fileName, const std::string& text)
{
    FileErrorBox(Owner(), fileName.c_str(), text.c_str(), nullptr, 0);
}

bool StackWindowEnds::AskConstantWeight(const std::string& fileName, int32_t& weight)
{
    for (;;) {
        // The current weight is offered as the preset, again after each rejected entry, and
        // changes only when a valid one is accepted.
        std::string answer = std::to_string(weight);
        if (!AppPrompts().InputValue(Owner(), fileName, kNoWeightText, answer))
            return false;
        // strtol sets errno on overflow but never clears it, so an old error would reject a good
        // number.
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(answer.c_str(), &end, 10);
        // Rejects an empty entry (nothing parsed), "12x" (text left over) and 70000 (above 65535).
        if (end != answer.c_str() && *end == '\0' && errno == 0 && v >= 1 && v <= 65535) {
            weight = static_cast<int32_t>(v);
            return true;
        }
        // Out of range or no number: asked again.
    }
}

void StackWindowEnds::FrameAligned(const ImageListEntry& entry, const std::string& fileName)
{
    if (!source_)
        return;
    const AlignEntryNote note{entry, fileName};
    SendPayloadTo(source_, UM_ALIGNIMAGE, ALIGN_STACKED, note);
}
