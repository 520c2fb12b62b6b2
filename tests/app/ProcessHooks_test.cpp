// The process-wide hooks live exactly as long as the application's hooks
// object: each is installed by it and undone when it ends, so no lower
// library calls into a program that has gone.
#include "app/ProcessHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "diagram/DiagExprEvaluator.h"
#include "imagewin/AlignDialog.h"
#include "ui/NumberText.h"

namespace ORV_UNITY_ID {

struct HookProbe {
    std::string name;
    std::function<bool()> installed;
};

std::vector<HookProbe> Probes()
{
    return {
        {"diagram expressions", [] { return GetDiagExprEvaluator() != nullptr; }},
        {"numeric field formulas",
         [] {
             const FormulaEvaluator current = SetFormulaEvaluator(nullptr);
             SetFormulaEvaluator(current);
             return current != nullptr;
         }},
        {"array formulas",
         [] {
             const ArrayFormulaEvaluator current = SetArrayFormulaEvaluator(nullptr);
             SetArrayFormulaEvaluator(current);
             return current != nullptr;
         }},
        {"alignment beep", [] { return static_cast<bool>(AlignDialog::beepHook); }},
    };
}

TEST(ProcessHooks, InstalledWhileTheHooksLiveAndUndoneWhenTheyEnd)
{
    {
        ProcessHooks hooks;
        for (const HookProbe& p : Probes())
            EXPECT_TRUE(p.installed()) << p.name << " installed";
    }
    for (const HookProbe& p : Probes())
        EXPECT_FALSE(p.installed()) << p.name << " undone";
}

}  // namespace ORV_UNITY_ID
