// Help shown as HTML pages: topic n is the page "<n>.html" of the help folder,
// opened with the desktop's browser. A missing page is reported in a box.
#pragma once

#include <string>

#include "platform/HelpPort.h"

class QtHelpPort : public HelpPort {
public:
    // The folder of the help pages; empty = "help" beside the program.
    explicit QtHelpPort(std::string folder = std::string()) : folder_(std::move(folder)) {}
    bool OpenTopic(QWidget* window, int topic, int command) override;

    std::string TopicPath(int topic) const;

private:
    std::string folder_;
};
