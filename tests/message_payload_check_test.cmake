# Shows that the message-word check catches what it is meant to: a small tree
# with typed payloads passes, and each planted address in a message word (a
# pointer cast to an integer, a word cast back to a pointer, in C++ or C
# style, in a window library or in the command language) makes it fail, as
# does a void* in the host's calls, a request word cast to a pointer, or a
# window's own request switch.
# CHECK is the check script.
cmake_policy(VERSION 3.25)
set(root "${WORK}/message_payload_check_tree")

function(make_tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/app/Client.cpp
       "// Records travel lent: SendPayloadTo(client, UM_X, 0, record).\n"
       "intptr_t Client::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)\n{\n"
       "    if (const Record* r = MessagePayload<const Record>(lParam))\n        return r->value;\n"
       "    auto* bytes = reinterpret_cast<const uint8_t*>(buffer.Data());\n"
       "    return static_cast<int32_t>(lParam);\n}\n")
  file(WRITE ${root}/imagewin/View.cpp "void View::Send() { SendPayloadTo(source_, UM_Y, 0, note); }\n")
  file(WRITE ${root}/script/Cmd.cpp "double* p = reinterpret_cast<double*>(array.Data());\n")
  file(WRITE ${root}/script/CmdHost.h
       "class CmdHost {\npublic:\n    virtual int32_t Clear() { CmdNotServed(); }\n};\n")
  file(WRITE ${root}/script/CmdWindowRequests.h
       "struct CmdNumberField {\n    std::string label;\n    double* value = nullptr;\n};\n")
  file(WRITE ${root}/script/Requests.cpp
       "const auto* list = r.argC.Ref<const int32_t>();\nCmdServeClientWindowRequest(panel, windows);\n"
       "QPointer<DMDIChild> guard(frame);\nvoid* Element(int32_t i);\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)

function(run_check expect what)
  expect_check(${expect} "${what}" -DSRC=${root} "-DDIRS=app,imagewin,script")
endfunction()

make_tree()
run_check(pass "clean tree")

# The names the check refuses, put together so the tree itself holds none.
set(serve "Serve")
set(word_cast "Wo" "rd")
string(CONCAT word_cast ${word_cast})
set(pointer_cast "Pt" "r")
string(CONCAT pointer_cast ${pointer_cast})

foreach(plant IN ITEMS
    "app/Client.cpp|SendMessageTo(main, UM_STATUSTEXT, 2, reinterpret_cast<intptr_t>(text));"
    "imagewin/View.cpp|SendMessageTo(source_, UM_Y, reinterpret_cast<uintptr_t>(&list), 0);"
    "imagewin/View.cpp|const auto& note = *reinterpret_cast<const Note*>(lParam);"
    "app/Client.cpp|Serve(*reinterpret_cast<CmdPanelRequest*>(r.lParam));"
    "script/Cmd.cpp|post(w, 1, (intptr_t)&record);"
    "script/Cmd.cpp|Note* note = (Note*)wParam;"
    "imagewin/View.cpp|r.value = reinterpret_cast<int64_t>(this);"
    "script/CmdHost.h|struct CmdHostWord { void* ptr = nullptr; };"
    "script/CmdWindowRequests.h|struct CmdPanelRecord { void *data; };"
    "script/Requests.cpp|const char* text = ${word_cast}<const char>(r.argB);"
    "script/Requests.cpp|auto* out = ${pointer_cast}<Arry>(a);"
    "script/Requests.cpp|auto* name = static_cast<const char*>(request.argA.ptr);"
    "app/Client.cpp|void Quelmo::${serve}WindowRequest(CmdPanelRequest& r) {}"
    "imagewin/View.cpp|bool BitmapView::${serve}ScriptRequest(CmdPanelRequest& r);"
    "script/Requests.cpp|Cmd${serve}WindowRequest(request, *this, document_);")
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  make_tree()
  file(APPEND ${root}/${file} "${line}\n")
  run_check(fail "${file}: ${line}")
endforeach()

make_tree()
file(APPEND ${root}/plotwin/Plot.cpp "send(reinterpret_cast<intptr_t>(this));\n")
run_check(pass "a folder not checked")

file(REMOVE_RECURSE ${root})
