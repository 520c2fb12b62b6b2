// The about box 11402 "Orvanex - Info": product link, version, support mail
// link, and two read-only texts (the edition's news and the credits of the
// libraries it uses) that scroll slowly by themselves until their end.
#pragma once

#include <string>

#include "ui/HDialog.h"

class QPlainTextEdit;

enum : int {
    IDD_ABOUT = 11402,
    IDC_ABOUT_HIDDEN = 11403,
    IDC_ABOUT_LINK = 11404,
    IDC_ABOUT_MAIL = 11405,
    IDC_ABOUT_INFO = 11407,
    IDC_ABOUT_CREDITS = 11408,
};

// The product's web page and the support mail (with its subject line).
std::string ProductWebTarget();
std::string SupportMailTarget();

// Opens a target (web page, mailto link, file) with the desktop's program.
bool ShellOpen(const std::string& target, int showCmd);
// Command 11708: a new support mail.
void OpenSupportMail();

// The credits text: one paragraph per library, separated by empty lines.
std::string AboutCreditsText();
// The edition's information text (at most 2000 bytes).
std::string AboutInfoText();

class AboutDialog : public HDialog {
public:
    AboutDialog(QWidget* parent, const std::string& webTarget, const std::string& mailTarget);

    void SetupWindow() override;
    void HandleTimer(int id) override;

    // Scroll state, for tests.
    int Counter() const { return counter_; }
    bool InfoEnded() const { return infoEnded_; }
    bool CreditsEnded() const { return creditsEnded_; }

private:
    // Scrolls one edit by a line; true when it had reached its end.
    static bool ScrollStep(QPlainTextEdit* edit);

    QPlainTextEdit* info_;
    QPlainTextEdit* credits_;
    int counter_ = 0;
    bool infoEnded_ = false;
    bool creditsEnded_ = false;
};

// The edition's about box: the base with the information text filled in.
class TavrinAboutDialog : public AboutDialog {
public:
    using AboutDialog::AboutDialog;
    void SetupWindow() override;
};

// UM_SHOWABOUT: runs the about box modally over the frame.
void ShowAboutBox(QWidget* frame);
