// Help on the diagram control asks the dialog's help for the control's id.
#include "plotwin/DiagControl.h"

#include <gtest/gtest.h>

#include "platform/HelpPort.h"
#include "support/RecordingHelpPort.h"
#include "ui/HDialog.h"

namespace ORV_UNITY_ID {

TEST(DiagControlHelp, AsksTheDialogForTheTopicOfItsControlId)
{
    static const HelpMap map[] = {{1460, 4711}, {0, 0}};
    RecordingHelpPort help;
    HelpScope scope(help);
    DialogDescr descr;
    descr.helpMap = map;
    descr.helpTopic = 4000;
    HDialog dialog(nullptr, descr);
    auto* control = new DiagControl(&dialog, 1460);
    control->ShowHelp();
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 4711);

    // Outside a dialog there is nobody to ask.
    DiagControl alone(nullptr, 1460);
    alone.ShowHelp();
    EXPECT_EQ(help.requests.size(), 1u);
}

}  // namespace ORV_UNITY_ID
