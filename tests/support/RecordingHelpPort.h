// Help port for tests: records every call (system, command, topic, keyword)
// and answers from a script of results, true when none is queued.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/HelpPort.h"
#include "support/NullWindowPorts.h"

class RecordingHelpPort : public null_port::NullHelpPort {
public:
    struct Request {
        QWidget* window;
        int topic;
        int command;
        HelpSystem system;
        std::string keyword;
    };

    bool Call(QWidget* window, const HelpCall& call) override
    {
        requests.push_back({window, call.topic, call.command, call.system, call.keyword});
        if (results.empty())
            return true;
        const bool result = results.front();
        results.pop_front();
        return result;
    }

    std::vector<Request> requests;
    std::deque<bool> results;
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
