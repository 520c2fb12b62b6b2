// The tab control (see HTabControl.h).
#include "ui/HTabControl.h"

#include <cstring>

#include "platform/Controls.h"
#include "ui/HDialog.h"

namespace {

// Tabs switch groups of dialog controls. The constructor collects the titles' key letters,
// registers them with the dialog in one call and then adds the tabs; nothing is shown or hidden
// until ShowPage compares the current tab with shown_, the page it last displayed.
constexpr int kMaxLetters = 20;

// The byte length of the UTF-8 character that starts with c.
size_t CharLength(unsigned char c)
{
    // A stray continuation byte counts as one byte, and strnlen in KeyLetter stops at the end of a
    // cut-off character.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

} // namespace

std::string HTabControl::KeyLetter(const char* title)
{
    if (!title)
        return {};
    const char* amp = std::strchr(title, '&');
    if (!amp || !amp[1])
        return {};
    const size_t n = CharLength(static_cast<unsigned char>(amp[1]));
    return std::string(amp + 1, strnlen(amp + 1, n));
}

HTabControl::HTabControl(HDialog* dialog, int id, const HTabPage* pages, int pageCount)
    : QTabBar(dialog), dialog_(dialog), pages_(pages), count_(pageCount)
{
    SetCtrlId(this, id);
    int letters = 0;
    for (int p = 0; p < count_ && letters < kMaxLetters; ++p) {
        std::string letter = KeyLetter(pages_[p].title);
        if (letter.empty())
            continue;
        letters_ += letter;
        ++letters;
    }
    if (!letters_.empty())
        dialog_->AddHotkeys(letters_);
    for (int p = 0; p < count_; ++p)
        addTab(ToQ(pages_[p].title ? pages_[p].title : ""));
}

void HTabControl::SetCtrls(int page, int from, int to, bool on)
{
    const HTabPage& pg = pages_[page];
    for (int i = from; i < to && i < pg.count; ++i) {
        dialog_->ShowCtrl(pg.ids[i], on);
        dialog_->EnableCtrl(pg.ids[i], on);
    }
}

void HTabControl::SetPage(int page, bool on) { SetCtrls(page, 0, pages_[page].count, on); }

void HTabControl::ShowPage(int n)
{
    const int s = currentIndex();
    const int last = shown_;
    // The first call hides all other pages; later ones only the page shown before.
    for (int p = 0; p < count_; ++p)
        if (p != s && (last < 0 || p == last))
            SetPage(p, false);
    if (s >= 0 && s < count_) {
        if (n < 0)
            SetPage(s, true);
        else if (last >= 0)
            SetCtrls(s, 0, n, true);
        else
            SetCtrls(s, n, pages_[s].count, false);
    }
    shown_ = s;
}
