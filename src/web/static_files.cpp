/*
 * Turns a request path into a file reply: the path is decoded, checked segment by segment,
 * resolved on disk, compared with the page's folder, then opened and read whole. Each stage relies
 * on the one before it, and a failure up to the opening gives the same 404, so the reply does not
 * tell which check refused. Nothing is kept between calls, so several workers can be in here at
 * once.
 */
#include "static_files.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "access.h"

namespace tevra::web {

namespace fs = std::filesystem;

namespace {

// The extension is lowered first, so LOGO.PNG finds .png. The server adds nosniff to its replies,
// so a script type missing here would reach the browser as octet-stream and not run.
const char* MimeType(const fs::path& file) {
    static const std::pair<const char*, const char*> TYPES[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ico", "image/x-icon"},
        {".json", "application/json"}, {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"}, {".txt", "text/plain; charset=utf-8"}, {".md", "text/plain; charset=utf-8"},
        {"", "text/plain; charset=utf-8"},  // LICENSE, VERSION
    };
    const std::string ext = Lower(file.extension().string());
    for (const auto& [e, type] : TYPES)
        if (ext == e) return type;
    return "application/octet-stream";
}

}  // namespace

Response ServeFile(const fs::path& rootCanonical, const Request& req, std::string_view path) {
    const unsigned v = req.version();
    if (req.method() != http::verb::get && req.method() != http::verb::head)
        return TextReply(405, "method not allowed", v);
    const auto notFound = [v] { return TextReply(404, "not found", v); };
    std::string decoded;
    if (!PercentDecode(path, decoded) || rootCanonical.empty()) return notFound();
    // No dot segments and no hidden files; then the file, with every link
    // resolved, must still lie inside the page's folder.
    fs::path relative;
    // Runs on the decoded text, so an escaped dot counts as a dot. Empty segments are dropped:
    // /a//b.css gives a/b.css, and relative never becomes absolute, which would replace the root
    // in the join below.
    for (std::size_t at = 0; at < decoded.size();) {
        const std::size_t end = std::min(decoded.find('/', at), decoded.size());
        const std::string segment = decoded.substr(at, end - at);
        at = end + 1;
        if (segment.empty()) continue;
        if (segment.front() == '.' || segment.find('\\') != std::string::npos) return notFound();
        relative /= segment;
    }
    // "/docs/" becomes docs/index.html; "/docs" stays a folder and ends as 404 at the S_ISREG
    // test.
    if (decoded.empty() || decoded.back() == '/') relative /= "index.html";
    std::error_code ec;
    const fs::path file = fs::canonical(rootCanonical / relative, ec);
    if (ec) return notFound();
    // Compared by path component, not by character: with root /srv/web, the file /srv/web2/x
    // differs at the third name and is refused.
    const auto [rootEnd, fileAt] = std::mismatch(rootCanonical.begin(), rootCanonical.end(), file.begin(), file.end());
    if (rootEnd != rootCanonical.end() || fileAt == file.end()) return notFound();
    // Without blocking: a FIFO or a device opened for reading waits for a
    // writer or the device. The type is checked on what was opened, which
    // cannot change under it as the path can.
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return notFound();
    struct stat st;
    std::string content;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (16 << 20)) {
        close(fd);
        return notFound();
    }
    content.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // A file that shrinks meanwhile ends the loop early; the resize to got keeps the body and its
    // length in step.
    while (got < content.size()) {
        const ssize_t n = read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    content.resize(got);
    Response res{http::status::ok, v};
    res.set(http::field::content_type, MimeType(file));
    // The length is set by hand because the body stays empty; for a GET the server's Send computes
    // it.
    if (req.method() == http::verb::head) {
        res.content_length(content.size());
    } else {
        res.body() = std::move(content);
    }
    return res;
}

}  // namespace tevra::web
