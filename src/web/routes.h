// The JSON API's routes on the table of games.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "reply.h"

namespace tevra::web {

class GameTable;

bool IsApi(std::string_view path);

Response JsonReply(int status, const nlohmann::json& body, unsigned version = 11);

// An error in the form its path calls for: JSON for the API.
Response ErrorReply(int status, const std::string& message, std::string_view path, unsigned version = 11);

// The reply of the route `req` asks for (`path`: its target without the
// query); 404 or 405 (with Allow) when none takes it. `client`: the remote
// address, which games count against.
Response HandleApi(GameTable& games, const Request& req, std::string_view path, const std::string& client);

}  // namespace tevra::web
