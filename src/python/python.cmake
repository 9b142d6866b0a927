# The Python module korvane: a shared module on the design layer and the study loop,
# built into build/python/ so that PYTHONPATH=build/python imports it.
file(GLOB korvane_python_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/python/*.cpp)
pybind11_add_module(korvane_python MODULE ${korvane_python_sources})
set_target_properties(korvane_python PROPERTIES OUTPUT_NAME korvane
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_link_libraries(korvane_python PRIVATE korvane_study korvane_design korvane_model korvane_base)
