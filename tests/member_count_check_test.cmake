# Shows that the member-count check catches what it is meant to: a small
# class within its limits passes (nested types, friends, using lines, the
# destructor and inline bodies counted as the rule says), one method, field
# or public field more fails, and a row finds a class whose header moved;
# a class of the tree above 60 methods or 20 public fields fails without a
# row, wherever it is defined, and one at the thresholds passes.
# CHECK is the check script.
cmake_policy(VERSION 3.25)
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

# plant_class(path kind name methods public private [outer]): writes a header
# with a class of that many methods, public fields and private fields,
# nested in a class `outer` when given.
function(plant_class path kind name methods public private)
  set(text "#pragma once\n#include <string>\n")
  if(ARGC GREATER 6)
    string(APPEND text "class ${ARGV6} {\npublic:\n")
  endif()
  string(APPEND text "${kind} ${name} : public Base<int> {\npublic:\n    enum class Kind { A, B };\n")
  foreach(i RANGE 1 ${methods})
    math(EXPR odd "${i} % 2")
    if(odd)
      string(APPEND text "    int Get${i}() const { return ${i}; }\n")
    else()
      string(APPEND text "    void Set${i}(const std::string& text, int n = 2);\n")
    endif()
  endforeach()
  foreach(i RANGE 1 ${public})
    string(APPEND text "    double value${i} = 0;\n")
  endforeach()
  string(APPEND text "private:\n")
  foreach(i RANGE 1 ${private})
    string(APPEND text "    int hidden${i}_ = 0;\n")
  endforeach()
  string(APPEND text "};\n")
  if(ARGC GREATER 6)
    string(APPEND text "};\n")
  endif()
  file(WRITE ${root}/${path} "${text}")
endfunction()

# One planted header at a time beside Widget (row: Widget at its limits),
# as "expect|what|header|kind|class|methods|public|private|outer|row".
set(planted
  "fail|61 methods, no row|lib/Big.h|class|Big|61|1|1||"
  "pass|60 methods, no row|lib/Big.h|class|Big|60|1|1||"
  "fail|21 public fields, no row|lib/Big.h|struct|Big|1|21|0||"
  "pass|20 public fields, no row|lib/Big.h|struct|Big|1|20|0||"
  "pass|30 private fields, no row|lib/Big.h|class|Big|1|1|30||"
  "fail|61 methods in a nested class, no row|lib/Big.h|struct|Big|61|1|1|Outer|"
  "pass|61 methods with a row at its counts|lib/Big.h|class|Big|61|1|1||Big lib/Big.h 61 2 1"
  "fail|62 methods with a row of 61|lib/Big.h|class|Big|62|1|1||Big lib/Big.h 61 2 1"
  "fail|61 methods in a source file's class, no row|lib/Big.cpp|class|Big|61|1|1||"
  "pass|60 methods in a source file's class, no row|lib/Big.cpp|class|Big|60|1|1||"
  "fail|21 public fields in a source file's struct, no row|app/Window.cpp|struct|Big|1|21|0||"
  "pass|61 methods in tests/|tests/Big.h|class|Big|61|1|1||"
  "pass|61 methods in bench/|bench/Big.h|class|Big|61|1|1||"
  "pass|61 methods in a build folder|build-asan/Big.h|class|Big|61|1|1||")
foreach(entry IN LISTS planted)
  string(REPLACE "|" ";" cells "${entry}")
  list(GET cells 0 expect)
  list(GET cells 1 what)
  list(GET cells 2 path)
  list(GET cells 3 kind)
  list(GET cells 4 name)
  list(GET cells 5 methods)
  list(GET cells 6 public)
  list(GET cells 7 private)
  list(GET cells 8 outer)
  list(GET cells 9 row)
  make_tree()
  if(outer)
    plant_class(${path} ${kind} ${name} ${methods} ${public} ${private} ${outer})
  else()
    plant_class(${path} ${kind} ${name} ${methods} ${public} ${private})
  endif()
  run_check(${expect} "${what}" "Widget lib/Widget.h 6 6 2\n${row}")
endforeach()


# Declarations that name several members on one line: every declarator is
# a field, whatever its initializer holds; class constants are none.
function(plant_text path text)
  file(WRITE ${root}/${path} "#pragma once\n${text}")
endfunction()
set(many "struct Many {\n")
foreach(line 1 2 3)
  string(APPEND many "    double a${line} = 0, b${line} = f(1, 2), c${line}{3}, d${line} = 0, e${line} = 0, f${line} = 0, g${line} = 0;\n")
endforeach()
string(APPEND many "};\n")
make_tree()
plant_text(lib/Many.h "${many}")
run_check(fail "21 public fields on three lines, no row" "Widget lib/Widget.h 6 6 2")
run_check(pass "21 public fields on three lines with their row" "Widget lib/Widget.h 6 6 2\nMany lib/Many.h 0 21 21")
make_tree()
plant_text(lib/Many.h "struct Many {\n    std::map<int, int> m = {}, n;\n    int x = g(1, 2);\n    static constexpr int k1 = 1, k2 = 2;\n    static inline constexpr double k3 = 0;\n};\n")
run_check(pass "template and call commas, class constants" "Widget lib/Widget.h 6 6 2\nMany lib/Many.h 0 3 3")
run_check(fail "template and call commas, one field fewer" "Widget lib/Widget.h 6 6 2\nMany lib/Many.h 0 2 2")

# Declarations the count once got wrong, each at the limit (passes) and one
# above it (fails): comparisons in initializers (`a < b, c > d` declares
# two), a nested struct's declarator list, methods whose inline body follows
# a template return type, default arguments and constructor initializers
# in braces (`const T& x = {}` and `: Base(Descr{1})` are neither a body nor
# a field).
function(plant_lines path head line count tail)
  set(text "${head}")
  foreach(i RANGE 1 ${count})
    string(REPLACE "@" "${i}" l "${line}")
    string(APPEND text "${l}\n")
  endforeach()
  plant_text(${path} "${text}${tail}")
endfunction()
foreach(entry
    "lib/Compare.h|struct Compare {\n    int a = 1, b = 2, c = 3, d = 4\;\n|    bool lt@ = a < b, gt@ = c > d\;|7|    std::pair<int, int> p = std::make_pair<int, int>(1, 2), q\;\n}\;\n|0"
    "lib/Outer.h|struct Outer {\n    struct {\n        int x = 0\;\n        double y = 0\;\n    }|        n@,|19|        last\;\n}\;\n|1"
    "lib/Getters.h|#include <vector>\nclass Getters {\npublic:|    std::vector<int> Get@() const { return {}\; }|59|    void Set(int v)\;\n}\;\n|1"
    "lib/Defaults.h|#include <string>\nstruct Defaults {\n    Defaults(int n = {}, std::string s = std::string{})\;\n    void Set(const std::string& text = {}, int n = 2) { (void)text\; }\n    std::string Get(std::string fallback = {}) const\;|    double v@ = 0\;|20|}\;\n|0"
    "lib/Inits.h|class Inits : public Base {\npublic:|    explicit Inits(Tag<@>) : Base(Descr{@, 2}), n_(@) {}|60|private:\n    int n_\;\n}\;\n|0")
  string(REPLACE "|" ";" cells "${entry}")
  list(GET cells 0 path)
  list(GET cells 1 head)
  list(GET cells 2 line)
  list(GET cells 3 count)
  list(GET cells 4 tail)
  list(GET cells 5 extra)
  string(REPLACE "\\n" "\n" head "${head}")
  string(REPLACE "\\n" "\n" tail "${tail}")
  math(EXPR more "${count} + ${extra} + 1")
  make_tree()
  plant_lines(${path} "${head}\n" "${line}" ${count} "${tail}")
  run_check(pass "${path}: at the limit" "Widget lib/Widget.h 6 6 2")
  plant_lines(${path} "${head}\n" "${line}" ${more} "${tail}")
  run_check(fail "${path}: above the limit" "Widget lib/Widget.h 6 6 2")
endforeach()

# A row may only fall: against an earlier table, a raised limit or a new
# row fails; an equal or lower one passes.
function(run_with_base expect what limits base)
  file(WRITE ${root}/limits.txt "# class header methods fields public\n${limits}\n")
  file(WRITE ${root}/base.txt "# the earlier table\n${base}\n")
  expect_check(${expect} "${what}" -DSRC=${root} -DTABLE=${root}/limits.txt -DBASE=${root}/base.txt)
endfunction()
make_tree()
run_with_base(pass "row as before" "Widget lib/Widget.h 6 6 2" "Widget lib/Widget.h 6 6 2")
run_with_base(pass "row lowered" "Widget lib/Widget.h 6 6 2" "Widget lib/Widget.h 7 6 2")
run_with_base(fail "methods raised" "Widget lib/Widget.h 7 6 2" "Widget lib/Widget.h 6 6 2")
run_with_base(fail "public fields raised" "Widget lib/Widget.h 6 6 3" "Widget lib/Widget.h 6 6 2")
run_with_base(fail "limit lifted" "Widget lib/Widget.h - 6 2" "Widget lib/Widget.h 6 6 2")
run_with_base(fail "new row" "Widget lib/Widget.h 6 6 2\nGadget lib/Widget.h - - -" "Widget lib/Widget.h 6 6 2")

# Against the main line's history (BASE "git"): a row raised where the
# guard cannot compare with the commit before the raise still fails. The
# planted repository starts with Widget at its row and the landed table
# beside it; each case lands or branches as developers do.
set(repo "${WORK}/member_count_check_repo")
# widget_methods(n): Widget with n methods, as in make_tree, more by Extra<i>.
function(widget_methods dir n)
  file(READ ${root}/lib/Widget.h text)
  set(extra "")
  if(n GREATER 6)
    foreach(i RANGE 7 ${n})
      string(APPEND extra "    void Extra${i}();\n")
    endforeach()
  endif()
  string(REPLACE "    void Helper(int x = 3);\n" "    void Helper(int x = 3);\n${extra}" text "${text}")
  if(n LESS 6)
    string(REPLACE "    void Helper(int x = 3);\n" "" text "${text}")
  endif()
  file(WRITE ${dir}/lib/Widget.h "${text}")
endfunction()
function(new_repo)
  file(REMOVE_RECURSE ${repo} ${repo}-clone)
  make_tree()
  file(COPY ${root}/lib DESTINATION ${repo})
  file(WRITE ${repo}/limits.txt "# class header methods fields public\n# counting rule 2\nWidget lib/Widget.h 6 6 2\n")
  file(WRITE ${repo}/limits.landed.txt "# counting rule 2\nWidget lib/Widget.h 6 6 2\n")
  git(${repo} init -q)
  git(${repo} add -A)
  git(${repo} commit -q -m "Widget at its row")
endfunction()
# commit(dir methods row message): Widget grows or shrinks, its row follows.
function(commit dir methods row message)
  widget_methods(${dir} ${methods})
  file(WRITE ${dir}/limits.txt "# class header methods fields public\n# counting rule 2\nWidget lib/Widget.h ${row} 6 2\n")
  git(${dir} commit -q -am "${message}")
endfunction()
function(run_git expect what dir)
  expect_check(${expect} "${what}" -DSRC=${dir} -DTABLE=${dir}/limits.txt -DBASE=git)
endfunction()

new_repo()
run_git(pass "main line, nothing raised" ${repo})
git(${repo} checkout -q -b feature)
commit(${repo} 7 7 "Widget gains a method, its row follows")
run_git(fail "a raise on a branch" ${repo})
file(WRITE ${repo}/notes.txt "more\n")
git(${repo} add notes.txt)
git(${repo} commit -q -m "Another commit after the raise")
git(${repo} checkout -q main)
git(${repo} merge -q --ff-only feature)
run_git(fail "a raise landed by a fast-forward, a commit after it" ${repo})
git(${repo} clone -q --depth 1 file://${repo} ${repo}-clone)
run_git(fail "a raise in a shallow clone of one commit" ${repo}-clone)
file(REMOVE_RECURSE ${repo}-clone/.git)
run_git(fail "a raise in an archive" ${repo}-clone)
file(REMOVE ${repo}-clone/limits.landed.txt)
run_git(fail "an archive without the landed table" ${repo}-clone)

new_repo()
git(${repo} checkout -q -b feature)
commit(${repo} 7 7 "Widget gains a method, its row follows")
git(${repo} checkout -q main)
git(${repo} merge -q --no-ff -m "Merge the feature" feature)
run_git(fail "a raise landed by a merge" ${repo})

new_repo()
git(${repo} checkout -q -b feature)
commit(${repo} 5 5 "Widget loses a method, its row follows")
run_git(pass "a row lowered on a branch" ${repo})
commit(${repo} 6 6 "Widget takes it back, within the main line's row")
run_git(pass "a branch's own row back up to the main line's" ${repo})
git(${repo} checkout -q main)
commit(${repo} 5 5 "Widget loses a method on the main line")
git(${repo} checkout -q feature)
git(${repo} merge -q -m "Merge main" main)
run_git(pass "a branch that merged the main line's lowered row" ${repo})
commit(${repo} 6 6 "Widget takes its method back")
run_git(fail "a branch above the main line's lowered row" ${repo})
git(${repo} checkout -q main)
run_git(pass "main line with a lowered row" ${repo})
git(${repo} clone -q --depth 1 file://${repo} ${repo}-clone)
run_git(pass "a shallow clone of one commit, nothing raised" ${repo}-clone)
file(REMOVE_RECURSE ${repo}-clone/.git)
run_git(pass "an archive, nothing raised" ${repo}-clone)
file(REMOVE_RECURSE ${repo} ${repo}-clone)

file(REMOVE_RECURSE ${root})
