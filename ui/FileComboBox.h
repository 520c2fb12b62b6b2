// A "..." button tied to a companion control, whose click becomes command
// 1180 at the companion; and the file-name combo box: a history of file names,
// most recent first, without duplicates (compared without case), kept in a
// settings section, with its own browse button when asked.
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <memory>
#include <string>

#include "platform/PWindow.h"
#include "settings/ProfileSection.h"


constexpr int CM_ASSOCIATED = 1180;

class AssociatedButton : public QPushButton {
public:
    // A button with that id beside the companion (a child of its parent).
    AssociatedButton(int id, QWidget* companion);
    // Returns whether the button was disabled before.
    bool EnableWindow(bool enable);

private:
    QWidget* companion_;
};

class FileComboBox : public QComboBox, public PWindow {
public:
    static constexpr int kHistoryLimit = 10;

    // browseCode 0: no browse button; else a button with id + 1 whose click
    // reports browseCode to the parent as the combo box's notification. The
    // box owns the section, whose list format names the history values.
    FileComboBox(QWidget* parent, int id, int browseCode, std::unique_ptr<ProfileSection> history = nullptr);
    ~FileComboBox() override;

    void LoadHistory();
    void SaveHistory();
    void AddToHistory(const std::string& fileName);
    void RemoveFromHistory(const std::string& fileName);
    // The button, then the box; returns whether the box was disabled before.
    bool EnableWindow(bool enable);
    AssociatedButton* BrowseButton() const { return button_; }

    void HandleCommand(int id, int code, QObject* sender) override;

private:
    void RemoveEqual(const QString& name);

    std::unique_ptr<ProfileSection> history_;
    int browseCode_;
    AssociatedButton* button_ = nullptr;
};
