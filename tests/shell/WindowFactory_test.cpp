/*
 * Checks that a registry opens a window by looking up its kind and handing the client and the
 * request to the factory registered for that kind. LabelWindows supplies such factories and counts
 * their runs, so the tests can tell which one was asked, or that none was. The windows opened are
 * then looked at through their id, kind, title and place in the QMdiArea.
 */
#include "shell/WindowFactory.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>

#include "shell/DMDIChild.h"

namespace ORV_UNITY_ID {

namespace {

// A factory that opens a plain document window around a label, counting its
// calls.
struct LabelWindows {
    int calls = 0;
    int32_t counter = 15302;
    // The returned function captures this, so the object must outlive every use of it and keep its
    // address.
    WindowFactoryFn Factory()
    {
        return [this](QWidget* client, const WindowOpenRequest& request) -> DMDIChild* {
            ++calls;
            // A request with an id keeps it, as 15309 does below; id 0 hands over the counter
            // instead, which steps from 15302 to 15303.
            if (request.id != 0)
                return new DMDIChild(client, request.title, request.id, new QLabel);
            return new DMDIChild(client, request.title, &counter, new QLabel);
        };
    }
};

} // namespace

TEST(WindowFactory, OpensWindowsOfRegisteredKindsOnly)
{
    QMdiArea client;
    WindowFactory registry;
    LabelWindows plots;
    registry.Register(WK_PLOT, plots.Factory());
    EXPECT_TRUE(registry.Has(WK_PLOT));
    EXPECT_FALSE(registry.Has(WK_IMAGE));
    EXPECT_EQ(registry.Create(WK_IMAGE, &client, {"Bild", 0}), nullptr);

    DMDIChild* drawn = registry.Create(WK_PLOT, &client, {"Plot 1", 0});
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->WindowId(), 15303);
    EXPECT_EQ(drawn->Kind(), WK_PLOT);
    EXPECT_EQ(drawn->windowTitle().toStdString(), "Plot 1");
    DMDIChild* restored = registry.Create(WK_PLOT, &client, {"Plot 9", 15309});
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->WindowId(), 15309);
    // The refused WK_IMAGE request ran no factory, so only the two plots count.
    EXPECT_EQ(plots.calls, 2);
    EXPECT_EQ(client.subWindowList().size(), 2);
}

TEST(WindowFactory, ALaterRegistrationReplacesAndAnEmptyOneRemoves)
{
    QMdiArea client;
    WindowFactory registry;
    LabelWindows first, second;
    registry.Register(WK_FIT, first.Factory());
    registry.Register(WK_FIT, second.Factory());
    ASSERT_NE(registry.Create(WK_FIT, &client, {"Fit", 10305}), nullptr);
    EXPECT_EQ(first.calls, 0);
    EXPECT_EQ(second.calls, 1);
    registry.Register(WK_FIT, WindowFactoryFn());
    EXPECT_FALSE(registry.Has(WK_FIT));
    EXPECT_EQ(registry.Create(WK_FIT, &client, {"Fit", 10306}), nullptr);
    EXPECT_EQ(second.calls, 1);
}

}  // namespace ORV_UNITY_ID
