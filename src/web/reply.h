// The HTTP messages tevra-web reads and writes (Boost.Beast), and its plain
// replies.
#pragma once

// Beast with the standard string_view, as the rest of the program.
#define BOOST_BEAST_USE_STD_STRING_VIEW

#include <string>

#include <boost/beast/http.hpp>

namespace tevra::web {

namespace http = boost::beast::http;
using Response = http::response<http::string_body>;
using Request = http::request<http::string_body>;

inline Response TextReply(int status, const std::string& text, unsigned version = 11) {
    Response res{static_cast<http::status>(status), version};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = text + "\n";
    return res;
}

}  // namespace tevra::web
