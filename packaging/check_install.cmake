# Installs the build in BINARY_DIR under PREFIX and checks the tree that results.
# cmake -DBINARY_DIR=... -DPREFIX=... -DNODE=... -P check_install.cmake

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

set(resources ${PREFIX}/share/quendrix)
execute_process(COMMAND test -x ${PREFIX}/bin/quendrix RESULT_VARIABLE executable)
if(NOT executable EQUAL 0)
  problem("bin/quendrix is missing or not executable")
endif()
foreach(file bin/quendrix.js lib/server.js lib/keychain.js lib/journal.js page/index.html
             page/app.js page/app.css page/icon.svg)
  if(NOT EXISTS ${resources}/engine/${file})
    problem("share/quendrix/engine/${file} is missing")
  endif()
endforeach()
if(IS_SYMLINK ${resources}/engine)
  problem("share/quendrix/engine is a link, not a copy")
endif()
if(EXISTS ${resources}/engine/test)
  problem("the engine's tests were installed")
endif()
if(NOT IS_SYMLINK ${resources}/node/bin/node)
  problem("share/quendrix/node/bin/node is not a link")
else()
  file(READ_SYMLINK ${resources}/node/bin/node target)
  if(NOT target STREQUAL NODE)
    problem("share/quendrix/node/bin/node points to ${target}, not ${NODE}")
  endif()
endif()
foreach(file applications/app.quendrix.Quendrix.desktop metainfo/app.quendrix.Quendrix.metainfo.xml
             icons/hicolor/scalable/apps/app.quendrix.Quendrix.svg man/man1/quendrix.1)
  if(NOT EXISTS ${PREFIX}/share/${file})
    problem("share/${file} is missing")
  endif()
endforeach()

# The installed engine starts on the installed node: every module and page file it loads at
# start is there. With its standard input closed at once it ends right away, with status 0.
foreach(mode app agent)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env HOME=${PREFIX}/home
      ${resources}/node/bin/node ${resources}/engine/bin/quendrix.js ${mode} --no-open
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 20)
  if(NOT status EQUAL 0)
    problem("the installed engine in ${mode} mode ended with ${status}: ${errors}")
  endif()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "The installed tree is incomplete:\n  ${text}")
endif()
message(STATUS "Installed tree under ${PREFIX} is complete")
