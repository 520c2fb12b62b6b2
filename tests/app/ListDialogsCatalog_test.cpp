// The selection, reordering and range dialogs are in the dialog catalogue,
// so that the all-dialogs test checks and pictures them; the program does
// not open all of them yet, so this test names them to link them in.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/AusschnittDialog.h"
#include "ui/ChooseDataField.h"
#include "ui/DialogCatalog.h"
#include "ui/DragListDialog.h"

namespace ORV_UNITY_ID {

TEST(ListDialogsCatalog, SamplesAreListed)
{
    const void* linked[] = {reinterpret_cast<const void*>(&ChooseDataField),
                            reinterpret_cast<const void*>(&SectionRange::Count)};
    EXPECT_NE(linked[0], nullptr);
    EXPECT_NE(linked[1], nullptr);
    DragListDialog withoutModel(nullptr, nullptr, nullptr, 0);
    EXPECT_NE(withoutModel.List(), nullptr);
    std::set<std::string> names;
    for (const CatalogEntry& e : DialogCatalog())
        names.insert(e.name);
    for (const char* name : {"choose_data_field_1322", "data_range_15360", "drag_list_1360", "drag_list_checked",
                             "list_selection_multiple", "list_selection_radio"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

}  // namespace ORV_UNITY_ID
