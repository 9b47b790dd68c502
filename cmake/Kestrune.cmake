# Helpers that give every deliverable the same shape.

# Link option of every shared library: all its symbols resolve at link time.
# Not in the fuzz build, where the sanitizer and coverage runtime that the
# libraries call lives in the fuzzer program.
if(KESTRUNE_FUZZ)
  set(KESTRUNE_NO_UNDEFINED "")
else()
  set(KESTRUNE_NO_UNDEFINED -Wl,--no-undefined)
endif()

# kestrune_component(NAME SOURCES ... [LINKS ...] [QT])
# A component library: NAME.so without "lib" prefix, hidden visibility,
# in the shared output folder; its tests/ folder is added when present.
function(kestrune_component name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so")
  target_link_libraries(${name} PRIVATE kplatform QuorBase ${ARG_LINKS})
  target_compile_definitions(${name} PRIVATE QUOR_BUILDING_COMPONENT)
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_link_options(${name} PRIVATE ${KESTRUNE_NO_UNDEFINED})
  # Listed for the installed program folder (ProgramFolder.cmake).
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_COMPONENTS ${name})
  kestrune_add_tests_folder()
endfunction()

# Adds the calling deliverable's tests/ folder once.
macro(kestrune_add_tests_folder)
  if(KESTRUNE_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/tests)
  endif()
endmacro()

# Longest a single test case may run before CTest stops it as hung.
set(KESTRUNE_TEST_TIMEOUT 120)

# Options of the test programs' own code: -fPIC for all, as Qt asks of some:
# the shared precompiled header below is only used by code built with the
# same code model.
set(KESTRUNE_TEST_COMPILE_OPTIONS -fPIC)

# The precompiled headers the test programs share, parsed once per build
# instead of once per test file: GoogleTest and the standard library for
# all (kestrune_test_pch), and the same with Qt's core, GUI and widget
# classes for the programs that use Qt (kestrune_test_qt_pch, which asks them
# to link Qt6::Widgets: a header is only taken by code defining the same Qt
# module macros). Each is built in a small program of its own and reused by
# the tests (kestrune_precompile_test_headers).
set(KESTRUNE_TEST_PCH_HEADERS
  <gtest/gtest.h> <algorithm> <atomic> <chrono> <cstdint> <cstring> <filesystem> <fstream> <functional>
  <map> <memory> <optional> <set> <string> <thread> <vector>)
# The Qt classes most tests use.
set(KESTRUNE_TEST_QT_PCH_HEADERS
  <QByteArray> <QCoreApplication> <QDir> <QFile> <QFileInfo> <QList> <QLocale> <QObject> <QPointer>
  <QString> <QStringList> <QTemporaryDir> <QTimer> <QUrl> <QVariant>
  <QAction> <QColor> <QFont> <QFontMetrics> <QGuiApplication> <QImage> <QKeyEvent> <QMouseEvent>
  <QPainter> <QScreen>
  <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDialog> <QLabel> <QLineEdit> <QListWidget>
  <QMenu> <QPushButton> <QRadioButton> <QWidget>)
function(kestrune_test_pch_program name)
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "int main() { return 0; }\n")
  add_executable(${name} EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE GTest::gtest ${ARGN})
  target_compile_options(${name} PRIVATE ${KESTRUNE_TEST_COMPILE_OPTIONS})
  set(headers ${KESTRUNE_TEST_PCH_HEADERS})
  if(ARGN)
    list(APPEND headers ${KESTRUNE_TEST_QT_PCH_HEADERS})
  endif()
  # C++ headers only, should a test have C sources.
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${name} PRIVATE ${headers})
endfunction()
if(KESTRUNE_TESTS)
  kestrune_test_pch_program(kestrune_test_pch)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  kestrune_test_pch_program(kestrune_test_qt_pch Qt6::Widgets)
endif()

# Test files per batch of a test program's unity build.
set(KESTRUNE_TEST_UNITY_BATCH 8)

# kestrune_test(NAME SOURCES ... [LINKS ...] [QT] [ENVIRONMENT ...] [DEPENDS ...])
# A GoogleTest program; every test case becomes one CTest test, stopped
# after KESTRUNE_TEST_TIMEOUT seconds.
function(kestrune_test name)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINKS;ENVIRONMENT;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kplatform GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LINKS})
  target_compile_definitions(${name} PRIVATE
    KESTRUNE_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
    KESTRUNE_OUTPUT_DIR="${KESTRUNE_OUTPUT_DIR}")
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  # Test files compiled in batches: each batch parses the Qt and GoogleTest
  # headers and generates their inline code once instead of once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTRUNE_TEST_UNITY_BATCH})
  # Its precompiled header is chosen once every library exists.
  set_property(GLOBAL APPEND PROPERTY KESTRUNE_TEST_PROGRAMS ${name})
  # A header that does not match a test's options is read as text instead:
  # slower, never wrong, so it stays a warning.
  target_compile_options(${name} PRIVATE ${KESTRUNE_TEST_COMPILE_OPTIONS} -Wno-error=invalid-pch)
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  # Later entries override earlier ones, so a test's own settings win.
  set(environment
    "QT_QPA_PLATFORM=offscreen" "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testdata/lsan.supp" ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  # The environment and the timeout are set by a file CTest reads after the
  # discovered tests: passed through gtest_discover_tests, a list value loses
  # all but its first item.
  set(environment_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${environment_file}
    "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==] TIMEOUT ${KESTRUNE_TEST_TIMEOUT})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${environment_file})
endfunction()

# kestrune_benchmark(NAME SOURCES ... [LINKS ...])
# A Google Benchmark program: built with the project, never run by CTest.
# The target "benchmarks" builds every benchmark with what it loads.
if(KESTRUNE_BENCHMARKS)
  add_custom_target(benchmarks)
endif()
function(kestrune_benchmark name)
  if(NOT KESTRUNE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE kplatform benchmark::benchmark ${ARG_LINKS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# Environment for test programs that use Qt networking (see lsan-network.supp).
set(KESTRUNE_NETWORK_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testdata/lsan-network.supp")

# Environment for test programs that run Qt WebEngine (see lsan-webengine.supp):
# the engine's own code mixes new and delete of different sizes, which
# AddressSanitizer would stop at, and keeps objects until the process ends.
set(KESTRUNE_WEBENGINE_TEST_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:new_delete_type_mismatch=0;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/testdata/lsan-webengine.supp")

# Whether TARGET links a Qt module, itself or through the project's libraries.
function(kestrune_links_qt target result)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item MATCHES "^Qt6::")
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET "${item}" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${item} ${property})
      if(links)
        list(APPEND pending ${links})
      endif()
    endforeach()
  endwhile()
  set(${result} OFF PARENT_SCOPE)
endfunction()

# Gives each test program the shared precompiled header that fits it, once
# every library exists: which one depends on whether it links Qt.
function(kestrune_precompile_test_headers)
  get_property(tests GLOBAL PROPERTY KESTRUNE_TEST_PROGRAMS)
  foreach(test ${tests})
    kestrune_links_qt(${test} uses_qt)
    if(uses_qt)
      target_link_libraries(${test} PRIVATE Qt6::Widgets)
      target_precompile_headers(${test} REUSE_FROM kestrune_test_qt_pch)
    else()
      target_precompile_headers(${test} REUSE_FROM kestrune_test_pch)
    endif()
  endforeach()
endfunction()
