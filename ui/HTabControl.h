// The tab control of dialogs that show their controls page by page: each page
// names the dialog's control ids that belong to it, ShowPage shows and
// enables the selected page's controls and hides and disables the others',
// and each page's '&' letter becomes an Alt key of the dialog.
#pragma once

#include <QTabBar>
#include <cstdint>
#include <string>

class HDialog;

struct HTabPage {
    const int16_t* ids;
    int count;
    const char* title;
};

class HTabControl : public QTabBar {
public:
    // The pages are the dialog's static tables and outlive the control.
    HTabControl(HDialog* dialog, int id, const HTabPage* pages, int pageCount);

    // n = -1: all controls of the selected page; n >= 0: its first n.
    void ShowPage(int n);
    int ShownPage() const { return shown_; }
    // The key letters of the pages in order (UTF-8), at most 20.
    const std::string& Letters() const { return letters_; }

    // The letter of a title: the character after its first '&'; empty when
    // none follows.
    static std::string KeyLetter(const char* title);

private:
    void SetPage(int page, bool on);
    void SetCtrls(int page, int from, int to, bool on);

    HDialog* dialog_;
    const HTabPage* pages_;
    int count_;
    int shown_ = -1;
    std::string letters_;
};
