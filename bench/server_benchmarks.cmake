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

foreach(load server_insert_load server_pg_growth_load)
  add_executable(${load} ${CMAKE_CURRENT_LIST_DIR}/${load}.cpp)
  target_include_directories(${load} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${load} PRIVATE objv::server objv::wire objv::httplib CLI11::CLI11
                                        objv::soci objv::warnings)
endforeach()
