# Every folder under src/ is one static library. Files whose names end in
# _ui.cpp hold windows and go into a second library <name>_ui that links
# QtWidgets and its own core library; everything else links QtCore (and
# QtGui only where a folder asks).
#
# The layers run one way (scripts/check-layers, run by the tests, keeps
# them so): each library names in LIBS exactly the project libraries its
# core files include, and in UI_LIBS what only its window files include
# beyond that, so the libraries form a tree the linker reads in one pass.
set_property(GLOBAL PROPERTY ROSTARIO_CORE_LIBS "")
set_property(GLOBAL PROPERTY ROSTARIO_UI_LIBS "")

function(rostario_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;UI_LIBS" ${ARGN})
  file(GLOB all_sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(core_sources "")
  set(ui_sources "")
  foreach(f IN LISTS all_sources)
    if(f MATCHES "_ui\\.(cpp|h)$")
      list(APPEND ui_sources ${f})
    else()
      list(APPEND core_sources ${f})
    endif()
  endforeach()
  if(NOT core_sources)
    # keep the target so that link lines stay fixed while a folder is empty
    set(core_sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${core_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ROSTARIO_CORE_LIBS ${name})
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    target_include_directories(${name}_ui PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name}_ui PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${name} ${ARG_UI_LIBS})
    set_property(GLOBAL APPEND PROPERTY ROSTARIO_UI_LIBS ${name}_ui)
  endif()
endfunction()

# Link every library of the project into an executable (the program, the
# tests of windows, the benchmarks).
function(rostario_link_all target)
  get_property(core GLOBAL PROPERTY ROSTARIO_CORE_LIBS)
  get_property(ui GLOBAL PROPERTY ROSTARIO_UI_LIBS)
  target_link_libraries(${target} PRIVATE ${ui} ${core} Qt6::Core Qt6::Gui Qt6::Widgets)
endfunction()

# Link only the core (window-free) libraries: for tests of the logic.
function(rostario_link_core target)
  get_property(core GLOBAL PROPERTY ROSTARIO_CORE_LIBS)
  target_link_libraries(${target} PRIVATE ${core} Qt6::Core)
endfunction()
