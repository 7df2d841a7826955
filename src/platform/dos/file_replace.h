// Writing a file so that an existing one is replaced only by a complete new one.
#pragma once

#include <functional>
#include <string>

#include "platform/dos/dos_file.h"

namespace plat {

// Writes `path` through `write`: a device name is written directly; a file is written beside
// the old one under a temporary name, synced, and renamed over it only when everything went
// well (the old file stays otherwise, and no temporary is left). Only a regular file that may
// be written is replaced. Returns the DOS I/O result.
//
// The name is matched against the directory without regard to case, as every name of the
// program is; an exact name (the command line's output files) is taken as it is, which spares
// reading a large directory for every file written into it.
enum class NameMatch { anyCase, exact };
int writeFileReplacing(const std::string& path, const std::function<int(BlockFile&)>& write,
                       NameMatch match = NameMatch::anyCase);

}  // namespace plat
