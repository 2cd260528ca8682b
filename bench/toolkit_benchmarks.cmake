# The record set against a plain vector of rows: loading a packet and walking it.
add_executable(toolkit_record_set_bench ${CMAKE_CURRENT_LIST_DIR}/toolkit_record_set_bench.cpp)
target_link_libraries(toolkit_record_set_bench PRIVATE objv::toolkit benchmark::benchmark
                                                       objv::warnings)
