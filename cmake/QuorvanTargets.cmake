# Per-target build settings: warnings everywhere, sanitizers when asked,
# the coverage libFuzzer follows in a fuzzing build.
function(quorvan_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(QUORVAN_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # GCC 12 at -O2 reports an overlapping copy inside std::string's
  # operator+(const char*, std::string&&) ("x" + std::to_string(n)), a false
  # alarm of its own library code that later compilers no longer give.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QUORVAN_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(QUORVAN_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # The sanitizer runtime makes the dlopen calls, so a RUNPATH of the
    # executable would not be searched for libTessaly.so; an RPATH is.
    target_link_options(${target} PRIVATE -fsanitize=address,undefined -Wl,--disable-new-dtags)
  endif()
  if(QUORVAN_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=thread -Wl,--disable-new-dtags)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" AND (QUORVAN_SANITIZE OR QUORVAN_SANITIZE_THREAD OR QUORVAN_BUILD_FUZZ))
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/sanitizer_defaults.cpp)
  endif()
endfunction()

# A static core library of the project.
function(quorvan_library target)
  add_library(${target} STATIC ${ARGN})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  quorvan_target_options(${target})
endfunction()

# A test executable registered with CTest; every test runs in a fixed time zone
# unless it sets its own. LABELS name groups of tests that a run can pick
# ("ctest -L python": the tests that read files through Python).
function(quorvan_test target)
  cmake_parse_arguments(QT "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${target} ${QT_SOURCES})
  target_link_libraries(${target} PRIVATE ${QT_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    QUORVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORVAN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    QUORVAN_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    QUORVAN_LIB_DIR="${CMAKE_BINARY_DIR}/lib")
  quorvan_target_options(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The programs a test runs keep their caches in the build tree, never in
  # the home folder of whoever runs the tests.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TZ=Asia/Tokyo" ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache"
    LABELS "${QT_LABELS}")
endfunction()

# A Qt Test executable of the desktop side, registered with CTest as one test
# that runs without a display (offscreen platform) in a fixed time zone.
function(quorvan_qt_test target)
  cmake_parse_arguments(QT "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${QT_SOURCES})
  target_link_libraries(${target} PRIVATE ${QT_LIBS} Qt6::Test)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${target} PRIVATE
    QUORVAN_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORVAN_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data"
    QUORVAN_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  quorvan_target_options(${target})
  set_target_properties(${target} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES ENVIRONMENT "TZ=Asia/Tokyo;QT_QPA_PLATFORM=offscreen"
    ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${CMAKE_BINARY_DIR}/test-cache")
endfunction()

# The C++ runtime (libstdc++ and libgcc) linked into target, for what starts
# anew for every command: the loader then binds none of the runtime's
# thousands of symbols at each start, and a library opened at run time brings
# no runtime of its own to bind. A shared library's version script keeps the
# copy hidden. Sanitizer builds keep the shared runtime their interceptors
# are made for.
function(quorvan_own_runtime target)
  if(NOT (QUORVAN_SANITIZE OR QUORVAN_SANITIZE_THREAD OR QUORVAN_BUILD_FUZZ))
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
