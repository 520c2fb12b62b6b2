// Help shown as HTML pages: topic n is the page "<n>.html" of the help folder
// and the contents are "index.html", opened with the desktop's browser. The
// older help system has no viewer here: its calls fail, and the launcher
// falls back to the HTML pages.
#pragma once

#include <string>

#include "platform/HelpPort.h"

class QtHelpPort : public HelpPort {
public:
    // The folder of the help pages; empty = "help" beside the program.
    explicit QtHelpPort(std::string folder = std::string()) : folder_(std::move(folder)) {}
    bool Call(QWidget* window, const HelpCall& call) override;

    // The page of a call; empty when the call has none.
    std::string PagePath(const HelpCall& call) const;

private:
    std::string folder_;
};
