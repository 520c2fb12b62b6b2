# Shows that the check of what only the tests reach catches what it is meant
# to: in a small program whose document takes a port through a setter, a
# port that only a test constructs fails it, and so do a setter only a test
# calls, a port only a benchmark makes and a listed exception that the
# program reaches; the program making the port and calling the setter
# passes, as does a port made in its own source and a setter listed with
# its reason. On the passing program, each further shape fails it: a setter
# of a number only a test calls, one nothing calls, a hook of another name
# (a port or a function handed in) only a test calls, an interface only a
# test implements, and a setter that only a comment of the program names.
# CHECK is the check script.
cmake_policy(VERSION 3.25)
set(root "${WORK}/reach_check_tree")
set(dirs "script,platform,app")

function(make_tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/script/ScriptPort.h "#pragma once\nclass ScriptPort {\npublic:\n    virtual ~ScriptPort() = default;\n    virtual int Answer() = 0;\n};\n")
  file(WRITE ${root}/script/Doc.h "#pragma once\n#include \"script/ScriptPort.h\"\nclass Host {\npublic:\n    virtual ~Host() = default;\n};\n"
             "class Doc : public Host {\npublic:\n    void SetPlantedPort(ScriptPort* port) { port_ = port; }\n"
             "    int Ask() { return port_ ? port_->Answer() : 0; }\n\nprivate:\n    ScriptPort* port_ = nullptr;\n};\n")
  file(WRITE ${root}/platform/PlantedPort.h "#pragma once\n#include \"script/ScriptPort.h\"\n"
             "// A port of the platform.\nclass PlantedPort : public ScriptPort {\npublic:\n    int Answer() override;\n};\n")
  file(WRITE ${root}/platform/PlantedPort.cpp "#include \"platform/PlantedPort.h\"\n\nint PlantedPort::Answer()\n{\n    return 1;\n}\n")
  file(WRITE ${root}/app/Main.cpp "#include \"script/Doc.h\"\n\nint main()\n{\n    Doc doc;\n    return doc.Ask();\n}\n")
  file(WRITE ${root}/tests/platform/PlantedPort_test.cpp
       "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nvoid Try()\n{\n    PlantedPort port;\n"
       "    Doc doc;\n    doc.SetPlantedPort(&port);\n}\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)

function(run_check expect what)
  expect_check(${expect} "${what}" -DSRC=${root} "-DDIRS=${dirs}" -DWORK=${WORK} -DSEAMS=${root}/seams.txt)
endfunction()

make_tree()
run_check(fail "a port and its setter only a test reaches")

# The program makes the port and hands it to its document.
file(WRITE ${root}/app/Main.cpp "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nint main()\n{\n"
           "    PlantedPort port;\n    Doc doc;\n    doc.SetPlantedPort(&port);\n    return doc.Ask();\n}\n")
run_check(pass "the program makes the port and hands it in")

# The program makes the port; only the test hands it in.
file(WRITE ${root}/app/Main.cpp "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nint main()\n{\n"
           "    PlantedPort port;\n    Doc doc;\n    return port.Answer() + doc.Ask();\n}\n")
run_check(fail "a setter only a test calls")

# The setter listed as a seam, with its reason.
file(WRITE ${root}/seams.txt "# The tests hand in their port.\nSetPlantedPort\n")
run_check(pass "a setter listed as a seam")

# A listed seam that the program reaches.
file(WRITE ${root}/seams.txt "# The tests hand in their port.\nSetPlantedPort\nPlantedPort\n")
run_check(fail "a listed seam the program reaches")
file(WRITE ${root}/seams.txt "# Gone.\nSetPlantedPort\nNoSuchPort\n")
run_check(fail "a listed seam that is no longer declared")

# Made in its own source (a factory there), named by a test.
make_tree()
file(WRITE ${root}/seams.txt "SetPlantedPort\n")
file(APPEND ${root}/platform/PlantedPort.cpp "\nScriptPort* MakePort()\n{\n    static PlantedPort port;\n    return &port;\n}\n")
run_check(pass "a port made in its own source")

# A port only a benchmark makes.
make_tree()
file(WRITE ${root}/seams.txt "SetPlantedPort\n")
file(REMOVE ${root}/tests/platform/PlantedPort_test.cpp)
file(WRITE ${root}/bench/port_bench.cpp "#include \"platform/PlantedPort.h\"\n\nint Bench()\n{\n    PlantedPort port;\n"
           "    return port.Answer();\n}\n")
run_check(fail "a port only a benchmark makes")

# The program making the port and handing it in: passes; each plant below
# is made on it.
function(make_passing_tree)
  make_tree()
  file(WRITE ${root}/app/Main.cpp "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nint main()\n{\n"
             "    PlantedPort port;\n    Doc doc;\n    doc.SetPlantedPort(&port);\n    return doc.Ask();\n}\n")
endfunction()
make_passing_tree()
run_check(pass "the program making its port, before the plants")

# A setter of a number that only a test calls; then the program calls it.
file(WRITE ${root}/script/Limits.h "#pragma once\nclass Limits {\npublic:\n    void SetPlantedLimit(int limit) { limit_ = limit; }\n"
           "    int Limit() const { return limit_; }\n\nprivate:\n    int limit_ = 0;\n};\n")
file(WRITE ${root}/tests/script/Limits_test.cpp "#include \"script/Limits.h\"\n\nint Try()\n{\n    Limits l;\n"
           "    l.SetPlantedLimit(3);\n    return l.Limit();\n}\n")
run_check(fail "a setter of a number only a test calls")
file(WRITE ${root}/app/Limit.cpp "#include \"script/Limits.h\"\n\nint Limit()\n{\n    Limits l;\n    l.SetPlantedLimit(2);\n"
           "    return l.Limit();\n}\n")
run_check(pass "a setter of a number the program calls")

# A setter that nothing calls, not even a test.
make_passing_tree()
file(WRITE ${root}/script/Limits.h "#pragma once\nclass Limits {\npublic:\n    void SetPlantedLimit(double limit) { limit_ = limit; }\n\n"
           "private:\n    double limit_ = 0;\n};\n")
run_check(fail "a setter nothing calls")

# Hooks not named Set...: a port and a function handed in, each only by a
# test.
make_passing_tree()
file(WRITE ${root}/script/Hooks.h "#pragma once\n#include <functional>\n#include \"script/ScriptPort.h\"\nclass Hooks {\npublic:\n"
           "    void UsePlantedPort(ScriptPort* port) { port_ = port; }\n\nprivate:\n    ScriptPort* port_ = nullptr;\n};\n")
file(WRITE ${root}/tests/script/Hooks_test.cpp "#include \"script/Hooks.h\"\n\nvoid Try(ScriptPort* port)\n{\n    Hooks h;\n"
           "    h.UsePlantedPort(port);\n}\n")
run_check(fail "a hook of a port only a test calls")
file(WRITE ${root}/script/Hooks.h "#pragma once\n#include <functional>\nclass Hooks {\npublic:\n"
           "    void WhenAnswered(const std::function<void(int)>& hook) { hook_ = hook; }\n\nprivate:\n"
           "    std::function<void(int)> hook_;\n};\n")
file(WRITE ${root}/tests/script/Hooks_test.cpp "#include \"script/Hooks.h\"\n\nvoid Try()\n{\n    Hooks h;\n"
           "    h.WhenAnswered([](int) {});\n}\n")
run_check(fail "a hook of a function only a test calls")
file(WRITE ${root}/app/Hook.cpp "#include \"script/Hooks.h\"\n\nvoid Hook()\n{\n    Hooks h;\n    h.WhenAnswered([](int) {});\n}\n")
run_check(pass "a hook the program calls")

# An interface that the program asks but only a test implements; then a
# class of the program implements it.
make_passing_tree()
file(WRITE ${root}/script/Question.h "#pragma once\nclass PlantedQuestion {\npublic:\n    virtual ~PlantedQuestion() = default;\n"
           "    virtual bool Ask(const char* text) = 0;\n};\n\nbool AskIfGiven(PlantedQuestion* question);\n")
file(WRITE ${root}/script/Question.cpp "#include \"script/Question.h\"\n\nbool AskIfGiven(PlantedQuestion* question)\n{\n"
           "    return question && question->Ask(\"?\");\n}\n")
file(WRITE ${root}/app/Ask.cpp "#include \"script/Question.h\"\n\nbool Ask()\n{\n    return AskIfGiven(nullptr);\n}\n")
file(WRITE ${root}/tests/script/Question_test.cpp "#include \"script/Question.h\"\n\nclass Yes : public PlantedQuestion {\n"
           "public:\n    bool Ask(const char*) override { return true; }\n};\n\nbool Try()\n{\n    Yes yes;\n"
           "    return AskIfGiven(&yes);\n}\n")
run_check(fail "an interface only a test implements")
file(WRITE ${root}/app/Ask.cpp "#include \"script/Question.h\"\n\nclass BoxQuestion : public PlantedQuestion {\npublic:\n"
           "    bool Ask(const char*) override { return false; }\n};\n\nbool Ask()\n{\n    BoxQuestion box;\n"
           "    return AskIfGiven(&box);\n}\n")
run_check(pass "an interface the program implements")

# A setter that the program names only in a comment, a test calls.
make_passing_tree()
file(WRITE ${root}/app/Main.cpp "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nint main()\n{\n"
           "    PlantedPort port;\n    Doc doc;\n    // doc.SetPlantedPort(&port) would hand the port in.\n"
           "    return port.Answer() + doc.Ask();\n}\n")
run_check(fail "a setter only a comment of the program names")
file(WRITE ${root}/app/Main.cpp "#include \"platform/PlantedPort.h\"\n#include \"script/Doc.h\"\n\nint main()\n{\n"
           "    PlantedPort port;\n    Doc doc;\n    /* doc.SetPlantedPort(&port);\n       would hand it in */\n"
           "    return port.Answer() + doc.Ask();\n}\n")
run_check(fail "a setter only a block comment of the program names")
