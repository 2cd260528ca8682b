# The application server: a transfer against a bare INSERT ... SELECT, getObjVenda over HTTP
# against a constant reply, the product search against a bare range query, and load drivers for
# single inserts with many clients and for reads as a PostgreSQL table grows.
if(NOT OBJV_WITH_BENCH)
  return()
endif()

foreach(bench server_transfer_bench server_http_bench server_product_bench)
  add_executable(${bench} ${CMAKE_CURRENT_LIST_DIR}/${bench}.cpp)
  target_include_directories(${bench} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${bench} PRIVATE objv::server objv::wire objv::httplib objv::soci
                                         benchmark::benchmark objv::warnings)
endforeach()

foreach(load server_insert_load server_pg_growth_load)
  add_executable(${load} ${CMAKE_CURRENT_LIST_DIR}/${load}.cpp)
  target_include_directories(${load} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${load} PRIVATE objv::server objv::wire objv::httplib CLI11::CLI11
                                        objv::soci objv::warnings)
endforeach()
