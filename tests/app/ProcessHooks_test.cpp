// The process-wide hooks live exactly as long as the application's hooks
// object: each is installed by it and undone when it ends, so no lower
// library calls into a program that has gone.
#include "app/ProcessHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QObject>

#include "data/DataSetStore.h"
#include "data/ImportFakes.h"
#include "diagram/DiagExprEvaluator.h"
#include "imagewin/AlignDialog.h"
#include "imagewin/DataSetController.h"
#include "plot/PlotMouse.h"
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
        {"plot dialogs",
         [] {
             PlotDialogLauncher* current = SetPlotDialogLauncher(nullptr);
             SetPlotDialogLauncher(current);
             return current != nullptr;
         }},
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

// The client's data sets reach the image windows while the client lives and
// the hooks do, and a client connected later takes the place of the first.
TEST(ProcessHooks, ImageDataSetsFollowTheirClientAndTheHooks)
{
    DataSetStore store;
    ScriptedImportHost host;
    {
        ProcessHooks hooks;
        {
            QObject client;
            ProcessHooks::ConnectImageDataSets(store, host, client);
            EXPECT_NE(ImageDataSetClient(), nullptr) << "connected while the client lives";
        }
        EXPECT_EQ(ImageDataSetClient(), nullptr) << "dropped with the client";

        QObject second;
        {
            QObject first;
            ProcessHooks::ConnectImageDataSets(store, host, first);
            ProcessHooks::ConnectImageDataSets(store, host, second);
        }
        EXPECT_NE(ImageDataSetClient(), nullptr) << "the end of a replaced client leaves the later one's sets";
    }
    EXPECT_EQ(ImageDataSetClient(), nullptr) << "dropped when the hooks end";
}

}  // namespace ORV_UNITY_ID
