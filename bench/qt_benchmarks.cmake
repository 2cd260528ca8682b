# The desktop shell: the product lookup over 100,000 rows, from opening it to its first paint and
# through a typed prefix, beside a plain Qt item model filtered the usual way.
if(NOT OBJV_WITH_BENCH OR NOT TARGET objv_qt_shell)
  return()
endif()

add_executable(qt_lookup_bench ${CMAKE_CURRENT_LIST_DIR}/qt_lookup_bench.cpp)
target_link_libraries(qt_lookup_bench PRIVATE objv::qt_shell objv::toolkit Qt6::Widgets
                                              benchmark::benchmark objv::warnings)
