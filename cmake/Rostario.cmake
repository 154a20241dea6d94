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

# Batched compiles: the files of a library (and of a test binary) are
# compiled a few at a time as one unit, so the Qt and standard headers are
# parsed, and their inline code generated, once per batch instead of once
# per file: about a third of the compile time. Off for a build that wants
# one object per file (ROSTARIO_UNITY=OFF). In a batch a file sees what the
# files before it declared: no two files of a target define the same
# file-local name or inline function, and no macro a file leaves defined
# meets a name of a later one (scripts/check-batches, run as a test),
# wherever the batch boundaries fall. Sixteen files a batch: against eight,
# a fifth less compile for the libraries and a quarter to a third less for
# the tests (small files under many headers), in both builds of CI.
option(ROSTARIO_UNITY "Compile each library and test binary in batches of files" ON)
set(ROSTARIO_UNITY_BATCH 16)
if(ROSTARIO_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every file is an included one, and GCC then warns of a class
  # that uses a type of the file's own anonymous namespace as it would in a
  # header; in a file compiled on its own that is no finding.
  add_compile_options(-Wno-subobject-linkage)
endif()

function(rostario_unity target)
  if(ROSTARIO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ROSTARIO_UNITY_BATCH})
  endif()
endfunction()

# Files (relative to the calling folder) compiled on their own, outside the
# batches: each for a reason the caller gives beside it (a using-directive
# at file scope, which in a batch would reach the files after it). Not for
# a clashing file-local name: give it another name or share it.
function(rostario_compile_alone)
  foreach(f IN LISTS ARGN)
    get_filename_component(path ${f} ABSOLUTE)
    set_property(SOURCE ${path} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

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
  rostario_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY ROSTARIO_CORE_LIBS ${name})
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    rostario_unity(${name}_ui)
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
