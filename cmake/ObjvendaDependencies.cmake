# Finds every third-party dependency once and wraps each in a namespaced target.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(CLI11 QUIET)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(OpenSSL REQUIRED)

if(NOT TARGET CLI11::CLI11)
  find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${CLI11_INCLUDE_DIR})
endif()

pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(objv::httplib ALIAS PkgConfig::HTTPLIB)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
add_library(objv::sodium ALIAS PkgConfig::SODIUM)

# SOCI ships no CMake config on Debian: wrap its libraries by hand.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_library(SOCI_CORE_LIB soci_core REQUIRED)
find_library(SOCI_SQLITE3_LIB soci_sqlite3 REQUIRED)
find_library(SOCI_POSTGRESQL_LIB soci_postgresql REQUIRED)
find_library(SOCI_FIREBIRD_LIB soci_firebird REQUIRED)
find_library(FBCLIENT_LIB fbclient REQUIRED)
add_library(objv_soci INTERFACE)
target_include_directories(objv_soci INTERFACE ${SOCI_INCLUDE_DIR} ${SOCI_INCLUDE_DIR}/soci)
target_link_libraries(objv_soci INTERFACE ${SOCI_SQLITE3_LIB} ${SOCI_POSTGRESQL_LIB}
                                          ${SOCI_FIREBIRD_LIB} ${SOCI_CORE_LIB} SQLite::SQLite3
                                          PostgreSQL::PostgreSQL ${FBCLIENT_LIB} Boost::headers
                                          ${CMAKE_DL_LIBS})
add_library(objv::soci ALIAS objv_soci)

if(OBJV_WITH_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(OBJV_WITH_QT)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets Test PrintSupport Pdf PdfWidgets)
endif()
