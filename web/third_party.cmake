# The third-party header-only libraries for the WebAssembly build, taken from the
# system's own headers (Debian's packages): the emscripten toolchain searches only its
# own sysroot, so each library's folder is linked into a folder of the build that holds
# nothing else, and given under the target name its CMake package has natively.
set(KORVANE_THIRD_PARTY ${CMAKE_BINARY_DIR}/third_party)
file(MAKE_DIRECTORY ${KORVANE_THIRD_PARTY})
foreach(folder fmt fast_float toml++ CLI nlohmann)
  file(CREATE_LINK /usr/include/${folder} ${KORVANE_THIRD_PARTY}/${folder} SYMBOLIC)
endforeach()
function(korvane_header_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${KORVANE_THIRD_PARTY})
  target_compile_definitions(${target} INTERFACE ${ARGN})
endfunction()
korvane_header_library(fmt::fmt-header-only FMT_HEADER_ONLY=1)
korvane_header_library(FastFloat::fast_float)
korvane_header_library(tomlplusplus::tomlplusplus)
korvane_header_library(CLI11::CLI11)
korvane_header_library(nlohmann_json::nlohmann_json)
