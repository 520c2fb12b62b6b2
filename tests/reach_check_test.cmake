# Shows that the check of what only the tests reach catches what it is meant
# to: in a small program whose document takes a port through a setter, a
# port that only a test constructs fails it, and so do a setter only a test
# calls, a port only a benchmark makes and a listed exception that the
# program reaches; the program making the port and calling the setter
# passes, as does a port made in its own source and a setter listed with
# its reason. CHECK is the check script.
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
