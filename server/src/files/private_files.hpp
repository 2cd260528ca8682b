// The files the server writes for itself, readable by its own user only: the SQLite database
// (and so its -wal and -shm, which SQLite creates with the database's mode) and the spools of
// imports and exports. SQLite and std::ofstream would create them 0644, and the database holds
// password hashes.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace objv::server {

// Creates the file of an "sqlite:PATH" database when missing, empty (an empty file is an empty
// database), mode 0600, or 0640 with `group_readable`. An existing file keeps its mode; other
// URLs are left alone. A file that cannot be created is left for SQLite to report.
void create_sqlite_file(const std::string& url, bool group_readable = false);

// Prefixes of the spools under the temporary folder: the bytes of an import being read, a
// workbook being exported.
inline constexpr const char* import_spool_prefix = "objv-import-";
inline constexpr const char* export_spool_prefix = "objvenda-exportacao-";

// Creates `path` empty for a writer to open by name, exclusively, mode 0600: whatever has that
// name already (a file left by an interrupted export, or a link planted so that the writer
// would follow it to another file) is removed first, never followed. Throws
// std::runtime_error with a message for the user.
void create_private_file(const std::string& path);

// A new spool in the temporary folder, "PREFIX<pid>-<random>SUFFIX", created exclusively, mode
// 0600; its descriptor is in `fd` (the caller closes it). Throws std::runtime_error with a
// message for the user.
std::filesystem::path create_spool(const char* prefix, const char* suffix, int& fd);

// Removes the spools of this user's servers that are no longer running (killed before they
// could remove them); a spool named without its server's process, of an older server, once it
// is an hour old. Returns how many were removed.
int remove_old_spools();

} // namespace objv::server
