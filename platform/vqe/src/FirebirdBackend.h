// The "QUILLITE" driver: Firebird 3 through Qt's Firebird driver.  An
// alias's database is an embedded file by its plain path (nothing started),
// or a server's database in the "host/port:file" form.
#pragma once

#include "vqe/Backend.h"

#include <memory>

std::unique_ptr<TVqeBackend> CreateFirebirdBackend();
