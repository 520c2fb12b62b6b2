// Help port for tests: records which topics were asked for, and how.
#pragma once

#include <vector>

#include "platform/HelpPort.h"

class RecordingHelpPort : public HelpPort {
public:
    struct Request {
        QWidget* window;
        int topic;
        int command;
    };

    bool OpenTopic(QWidget* window, int topic, int command) override
    {
        requests.push_back({window, topic, command});
        return true;
    }

    std::vector<Request> requests;
};

// Installs a help port for the lifetime of the scope.
class HelpScope {
public:
    explicit HelpScope(HelpPort& port) : previous_(SetAppHelp(&port)) {}
    ~HelpScope() { SetAppHelp(previous_); }
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;

private:
    HelpPort* previous_;
};
