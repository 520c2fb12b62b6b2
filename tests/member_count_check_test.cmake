# Shows that the member-count check catches what it is meant to: a small
# class within its limits passes (nested types, friends, using lines, the
# destructor and inline bodies counted as the rule says), one method, field
# or public field more fails, and a row finds a class whose header moved.
# CHECK is the check script.
set(root "${WORK}/member_count_check_tree")

function(make_tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/lib/Widget.h [=[
#pragma once
#include <functional>
// class Widget { int decoy; };
class Widget final : public Base {
    friend class Other;
    using Alias = int;
public:
    struct Nested {
        int a = 0;
        void F();
    };
    enum class Mode { A, B };
    Widget();
    ~Widget() override;
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    int Size() const { return size_; }
    template <class T>
    T As() const;
    std::function<void(int)> hook = [](int) {};
    int visible = 0;
private:
    void Helper(int x = 3);
    int size_{4};
    double a_, b_;
    int table_[3] = {1, 2, 3};
};
]=])
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)

function(run_check expect what limits)
  file(WRITE ${root}/limits.txt "# class header methods fields public\n${limits}\n")
  expect_check(${expect} "${what}" -DSRC=${root} -DTABLE=${root}/limits.txt)
endfunction()

# Widget holds 6 methods (constructor, deleted copy, deleted assignment,
# Size, As, Helper) and 6 fields (hook, visible, size_, a_, b_, table_),
# 2 of them public.
make_tree()
run_check(pass "at its limits" "Widget lib/Widget.h 6 6 2")
run_check(pass "no limits" "Widget lib/Widget.h - - -")
run_check(fail "one method more" "Widget lib/Widget.h 5 6 2")
run_check(fail "one field more" "Widget lib/Widget.h 6 5 2")
run_check(fail "one public field more" "Widget lib/Widget.h 6 6 1")
run_check(pass "header moved, first path gone" "Widget old/Widget.h|lib/Widget.h 6 6 2")
run_check(pass "header moved, found in the tree" "Widget old/Widget.h 6 6 2")
run_check(fail "class nowhere" "Gadget lib/Gadget.h 6 6 2")
run_check(fail "row without its limits" "Widget lib/Widget.h 6")

file(REMOVE_RECURSE ${root})
