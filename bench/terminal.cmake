# The whole-program measurements: the built program in a pseudo-terminal under a
# terminal emulator, one key at a time. terminal_bench counts the bytes each frame
# costs; program_bench times keys, waits and the start-up, the start-up against
# minimal_frame, a process that only writes the title picture's frame.
add_executable(minimal_frame ${CMAKE_SOURCE_DIR}/bench/minimal_frame.cpp)
target_link_libraries(minimal_frame PRIVATE korvane_platform)

foreach(name terminal_bench program_bench)
  add_executable(${name} ${CMAKE_SOURCE_DIR}/bench/${name}.cpp)
  target_link_libraries(${name} PRIVATE korvane_platform korvane_test_terminal korvane_test_support)
  target_compile_definitions(${name} PRIVATE
    KORVANE_BINARY="$<TARGET_FILE:korvane>"
    MINIMAL_FRAME_BINARY="$<TARGET_FILE:minimal_frame>"
    KORVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} korvane pictures minimal_frame)
endforeach()

# ncurses, for terminal_bench only: the same screens replayed through it, the renderer
# Korvane's bytes are compared with.
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)
target_link_libraries(terminal_bench PRIVATE PkgConfig::NCURSESW)
