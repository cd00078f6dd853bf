# The modules, lower ones first: a module may include and link only modules listed before it.
# src/<module> holds its library; tests/<module>, where it exists, the module's unit tests.
set(SS_MODULES
  common/exception
  common/format
  common/io
  common/json
  common/env
  common/procParser
  common/runtime/util
  common/contextutil
  common/runtime/logger
  common/pluginUtils
  common/plugin/protocol
  common/plugin/protocol/http
  common/clar
  common/app
  systemState
  model
  config
  sysstate/model
  sysstate/util
  sysstate/bootup
  sysstate/uptime
  sysstate/users
  sysstate/lastLoggedOn
  sysstate/checksum
  sysstate
  msgl
  main
)

# The declared graph, for the include check: each module's library and its dependencies.
set(SS_MODULE_GRAPH ${PROJECT_BINARY_DIR}/module_graph.cmake)
file(WRITE ${SS_MODULE_GRAPH} "set(SS_MODULES ${SS_MODULES})\n")

# ss_declare_module(<target> <deps>...): records that the module in the current source folder
# builds <target> over <deps>.
function(ss_declare_module name)
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" key ${dir})
  file(APPEND ${SS_MODULE_GRAPH}
       "set(SS_TARGET_${key} ${name})\nset(SS_DIR_${name} ${dir})\nset(SS_DEPS_${name} ${ARGN})\n")
endfunction()

# ss_library(<target> [SOURCES <files>...] [DEPS <targets>...]): the module's static library, of
# the given sources or else of the *.cpp files in the current source folder; a module without
# any is headers only. DEPS names every module whose headers it includes.
function(ss_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ss_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
  ss_declare_module(${name} ${A_DEPS})
endfunction()
