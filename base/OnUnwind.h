// A cleanup that runs when its scope is left by an exception, and only then:
// the command table or the job loop shows the error once, and the code that
// threw still drops what it had half set up.
#pragma once

#include <exception>
#include <utility>

template <class F>
class OnUnwind {
public:
    explicit OnUnwind(F cleanup) : cleanup_(std::move(cleanup)), count_(std::uncaught_exceptions()) {}
    ~OnUnwind()
    {
        if (std::uncaught_exceptions() > count_)
            cleanup_();
    }
    OnUnwind(const OnUnwind&) = delete;
    OnUnwind& operator=(const OnUnwind&) = delete;

private:
    F cleanup_;
    int count_;
};
