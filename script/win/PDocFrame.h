// The window of the project description: an editor window with the fixed id
// 5101 whose text lives in the client's DescriptionStore, so that it
// outlives the window and goes with the project.
#pragma once

#include <string>

#include "script/DescriptionStore.h"
#include "script/win/EditFrame.h"

constexpr int32_t kDescriptionWindowId = 5101;

class PDocFrame : public EditFrame {
public:
    // The text is taken from the store.
    PDocFrame(QWidget* client, DescriptionStore& store);

    // "Projektbeschreibung", with " [name]" for a named project.
    void SetProjectFile(const std::string& projectFile);
    void UpdateCaption() override;
    // Fills the store from the window's text (an empty text leaves the
    // store empty).
    void StoreDescription();

    // Closing never asks: a modified text goes into the store.
    bool CanClose() override;
    // The text travels as the project's description: no records of its own.
    void DescribeForProject(ProjectWindowRecord&) override {}
    // The description's help topic instead of the word's.
    void KeywordHelp() override;

private:
    DescriptionStore& store_;
    std::string projectFile_;
};

// The description window of the client, or null.
PDocFrame* FindDescriptionWindow(QWidget* client);
