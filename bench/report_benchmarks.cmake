# The reports: the summary of a branch of 10,000 stores, server call against a bare GROUP BY, and
# its PDF.
if(NOT OBJV_WITH_BENCH OR NOT TARGET objv_report)
  return()
endif()

add_executable(report_summary_bench ${CMAKE_CURRENT_LIST_DIR}/report_summary_bench.cpp)
target_include_directories(report_summary_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(report_summary_bench PRIVATE objv::server objv::wire objv::report objv::httplib
                                                   objv::soci benchmark::benchmark objv::warnings)
