// A dialog for control tests that records the commands its controls send
// (id and notification code) and the ids of the colour controls' preview
// notices among them.
#pragma once

#include <utility>
#include <vector>

#include "ui/DialogMessages.h"
#include "ui/HDialog.h"

class RecordingDialog : public HDialog {
public:
    RecordingDialog() : HDialog(nullptr, DialogDescr{}) {}
    void HandleCommand(int id, int code, QObject* sender) override
    {
        commands.emplace_back(id, code);
        HDialog::HandleCommand(id, code, sender);
    }
    std::vector<int> Previews() const
    {
        std::vector<int> ids;
        for (const auto& [id, code] : commands)
            if (code == UM_PREVIEWCHANGED)
                ids.push_back(id);
        return ids;
    }
    std::vector<std::pair<int, int>> commands;
};
