# Shows that the library-order check catches what it is meant to: a small
# tree passes, and each planted reach upwards (data/ including image/, the
# diagram model including the plot documents, a window library including
# app/ or a later window library, a core folder including the shell, the fit
# library including the settings, a link line naming a higher library) makes
# it fail, as does a library including a lower one it does not link (a link
# through a linked library counts). CHECK is the check script.
set(layers "base,data,image,diagram,plot,fit,settings,platform,ui,shell")
set(windows "plotwin,imagewin,fit/win,script/win")
set(root "${WORK}/layering_check_tree")

function(make_tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/base/Str.h "#pragma once\n")
  file(WRITE ${root}/data/Set.h "#pragma once\n#include \"base/Str.h\"\n")
  file(WRITE ${root}/data/CMakeLists.txt "orv_library(orv_data LINK orv_base)\n")
  file(WRITE ${root}/image/Frame.h "#pragma once\n#include \"data/Set.h\"\n#include <vector>\n")
  file(WRITE ${root}/diagram/Model.h "#pragma once\n#include \"data/Set.h\"\n")
  file(WRITE ${root}/diagram/CMakeLists.txt "orv_library(orv_diagram LINK orv_data orv_base)\n")
  file(WRITE ${root}/plot/Doc.h "#pragma once\n#include \"diagram/Model.h\"\n")
  file(WRITE ${root}/plot/CMakeLists.txt "orv_library(orv_plot LINK orv_diagram orv_data)\n")
  file(WRITE ${root}/fit/FitModel.h "#pragma once\n#include \"data/Set.h\"\n")
  file(WRITE ${root}/fit/CMakeLists.txt "orv_library(orv_fit LINK orv_data orv_base)\n")
  file(WRITE ${root}/fit/win/FitDialog.h "#pragma once\n#include \"shell/Child.h\"\n#include \"fit/FitModel.h\"\n")
  file(WRITE ${root}/shell/Child.h "#pragma once\n#include \"ui/Dlg.h\"\n")
  file(WRITE ${root}/plotwin/Plot.h "#pragma once\n#include \"shell/Child.h\"\n#include \"plot/Doc.h\"\n")
  file(WRITE ${root}/imagewin/View.h "#pragma once\n#include \"shell/Child.h\"\n#include \"image/Frame.h\"\n#include \"plotwin/Plot.h\"\n")
  file(WRITE ${root}/script/win/CmdWin.h "#pragma once\n#include \"shell/Child.h\"\n")
  file(WRITE ${root}/app/Main.cpp "#include \"imagewin/View.h\"\n#include \"script/win/CmdWin.h\"\n")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/guard_check_run.cmake)

function(run_check expect what)
  expect_check(${expect} "${what}" -DSRC=${root} "-DLAYERS=${layers},script" "-DWINDOWS=${windows}")
endfunction()

make_tree()
run_check(pass "clean tree")

make_tree()
file(APPEND ${root}/data/Set.h "#include \"image/Frame.h\"\n")
run_check(fail "data/ includes image/")

make_tree()
file(APPEND ${root}/diagram/Model.h "#include \"plot/Doc.h\"\n")
run_check(fail "diagram/ includes plot/")

make_tree()
file(WRITE ${root}/diagram/CMakeLists.txt "orv_library(orv_diagram LINK orv_plot orv_data)\n")
run_check(fail "diagram/ links orv_plot")

make_tree()
file(APPEND ${root}/imagewin/View.h "#include \"app/Main.h\"\n")
run_check(fail "window library includes app/")

make_tree()
file(APPEND ${root}/plotwin/Plot.h "#include \"imagewin/View.h\"\n")
run_check(fail "plotwin/ includes imagewin/")

make_tree()
file(APPEND ${root}/imagewin/View.h "#include \"script/win/CmdWin.h\"\n")
run_check(fail "imagewin/ includes script/win/")

make_tree()
file(WRITE ${root}/settings/win/SetWin.h "#pragma once\n#include \"shell/Child.h\"\n")
run_check(fail "a win/ subfolder in no layer")

make_tree()
file(WRITE ${root}/plotwin/CMakeLists.txt "orv_library(orv_plotwin LINK orv_script_win orv_shell)\n")
run_check(fail "plotwin/ links orv_script_win")

make_tree()
file(APPEND ${root}/script/win/CmdWin.h "#include \"app/Main.h\"\n")
run_check(fail "win/ subfolder includes app/")

make_tree()
file(APPEND ${root}/settings/Store.cpp "#include \"shell/Child.h\"\n")
run_check(fail "core folder includes shell/")

make_tree()
file(APPEND ${root}/fit/FitModel.h "#include \"settings/Store.h\"\n")
run_check(fail "fit/ includes settings/")

make_tree()
file(WRITE ${root}/fit/CMakeLists.txt "orv_library(orv_fit LINK orv_settings orv_data orv_base)\n")
run_check(fail "fit/ links orv_settings")

make_tree()
file(WRITE ${root}/imagedoc/CMakeLists.txt "orv_library(orv_imagedoc LINK orv_image)\n")
run_check(fail "a library folder in no layer")

make_tree()
file(WRITE ${root}/data/CMakeLists.txt "orv_library(orv_data LINK orv_image orv_base)\n")
run_check(fail "data/ links orv_image")

make_tree()
file(WRITE ${root}/plotwin/CMakeLists.txt "orv_library(orv_plotwin LINK orv_app orv_shell)\n")
run_check(fail "window library links orv_app")

make_tree()
file(WRITE ${root}/plot/CMakeLists.txt "orv_library(orv_plot LINK orv_diagram)\n")
file(APPEND ${root}/plot/Doc.h "#include \"data/Set.h\"\n")
run_check(pass "plot/ includes data/, linked through orv_diagram")

make_tree()
file(APPEND ${root}/fit/FitModel.h "#include \"diagram/Model.h\"\n")
run_check(fail "fit/ includes a lower diagram/ it does not link")

make_tree()
file(WRITE ${root}/fit/win/CMakeLists.txt "orv_library(orv_fit_win LINK orv_fit orv_data)\n")
file(WRITE ${root}/fit/win/FitDialog.h "#pragma once\n#include \"fit/FitModel.h\"\n#include \"plot/Doc.h\"\n")
run_check(fail "fit/win/ includes plot/ it does not link")

file(REMOVE_RECURSE ${root})
