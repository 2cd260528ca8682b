# The application server: a transfer against a bare INSERT ... SELECT, getObjVenda over HTTP
# against a constant reply, and a load driver for single inserts with many clients.
if(NOT OBJV_WITH_BENCH)
  return()
endif()

foreach(bench server_transfer_bench server_http_bench)
  add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp)
  target_include_directories(${bench} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${bench} PRIVATE objv::server objv::wire objv::httplib
                                         benchmark::benchmark objv::warnings)
endforeach()

add_executable(server_insert_load ${CMAKE_CURRENT_LIST_DIR}/server_insert_load.cpp)
target_include_directories(server_insert_load PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(server_insert_load PRIVATE objv::server objv::wire objv::httplib CLI11::CLI11
                                                 objv::warnings)

add_executable(server_files_bench ${CMAKE_CURRENT_LIST_DIR}/server_files_bench.cpp)
target_include_directories(server_files_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(server_files_bench PRIVATE objv::server objv::soci objv::httplib CLI11::CLI11
                                                 fmt::fmt objv::warnings)
