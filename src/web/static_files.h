// The page's files: only regular files inside the page's folder, whatever
// links or escapes the path holds.
#pragma once

#include <filesystem>
#include <string_view>

#include "reply.h"

namespace tevra::web {

// The reply to a GET or HEAD of `path` (as in the request, percent-encoded)
// under `root` (canonical; empty: no folder, every file is 404).
Response ServeFile(const std::filesystem::path& root, const Request& req, std::string_view path);

}  // namespace tevra::web
