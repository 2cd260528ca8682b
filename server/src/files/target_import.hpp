// The import as the server runs it for a caller: the user's rights checked on every line, the
// batch audited in the user's name.
#pragma once

#include "methods/audit.hpp"
#include "methods/identity.hpp"
#include "storage/storage.hpp"

#include "objv/server/target_files.hpp"

namespace objv::server {

// Throws Refusal before reading anything when `who` may not write targets at all; a line of a
// branch that is not `who`'s is a problem of the file, and then nothing is written.
ImportOutcome import_daily_targets(Storage& storage, const ImportRequest& request,
                                   const Identity* who, const AuditStamp& stamp);

} // namespace objv::server
