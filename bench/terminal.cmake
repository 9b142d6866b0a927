# The whole-program terminal measurement: the built program in a pseudo-terminal under
# a terminal emulator, one key at a time, counting the bytes each frame costs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET vterm)
add_executable(terminal_bench
  ${CMAKE_SOURCE_DIR}/bench/terminal_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/pty_support.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/vterm_support.cpp)
target_include_directories(terminal_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform)
target_link_libraries(terminal_bench PRIVATE korvane_platform PkgConfig::VTERM util)
target_compile_definitions(terminal_bench PRIVATE
  KORVANE_BINARY="$<TARGET_FILE:korvane>"
  KORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(terminal_bench korvane pictures)
