#include "engine_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "consolelines.h"

extern char** environ;

namespace tevraweb {

namespace {

std::string TempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tevra-web-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot create a game folder: ") + std::strerror(errno));
    return pattern;
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

EngineProcess::EngineProcess(const std::string& program, std::chrono::milliseconds replyTimeout)
    : timeout_(replyTimeout) {
    folder_ = TempFolder();
    // Close-on-exec everywhere: a game's pipes must not leak into the other
    // games' processes, spawned from other threads at any moment.
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        std::filesystem::remove_all(folder_);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        std::filesystem::remove_all(folder_);
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    // The HTTP library's sockets are not close-on-exec: close all the rest.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A group of its own: a Ctrl-C at the server's terminal is the server's
    // to handle; it ends its games itself.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    char name[] = "tevra";
    char* argv[] = {name, nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(in[0]);
    close(out[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    if (rc != 0) {
        pid_ = -1;
        reaped_ = true;
        CloseFd(toEngine_);
        CloseFd(fromEngine_);
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    if (!Send("xboard") || !Send("new")) {
        Cleanup();
        throw std::runtime_error("the engine process ended at once");
    }
}

EngineProcess::~EngineProcess() { Cleanup(); }

void EngineProcess::Cleanup() {
    CloseFd(toEngine_);
    CloseFd(fromEngine_);
    Kill();
    Reap(true);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        folder_.clear();
    }
}

bool EngineProcess::Send(const std::string& line) {
    const std::string text = line + '\n';
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // EPIPE: the process is gone
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool EngineProcess::ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto eol = buffer_.find('\n');
        if (eol != std::string::npos) {
            line = buffer_.substr(0, eol);
            buffer_.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fromEngine_, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(fromEngine_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // end of output: the process is gone
        buffer_.append(chunk, static_cast<std::size_t>(n));
        if (buffer_.size() > 1 << 20) return false;  // no line of the program is this long
    }
}

EngineProcess::Reply EngineProcess::AwaitMove(std::string* move) {
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    std::string line;
    while (ReadLine(line, deadline)) {
        if (line.rfind("move ", 0) == 0) {
            *move = line.substr(5);
            return Reply::Move;
        }
        if (line == tevra::console::NO_LEGAL_MOVE) return Reply::NoLegalMove;
        // A refusal means the two sides disagree about the game.
        if (line.rfind("Error", 0) == 0) return Reply::Failed;
        // Anything else is the start-up banner and blank lines.
    }
    return Reply::Failed;
}

bool EngineProcess::Alive() {
    std::lock_guard<std::mutex> lock(pidMutex_);
    if (reaped_) return false;
    int status;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
}

void EngineProcess::Kill() {
    std::lock_guard<std::mutex> lock(pidMutex_);
    // Only an unreaped child: its pid cannot have been reused yet.
    if (!reaped_ && pid_ > 0) kill(pid_, SIGKILL);
}

void EngineProcess::Reap(bool wait) {
    std::lock_guard<std::mutex> lock(pidMutex_);
    if (reaped_ || pid_ <= 0) return;
    int status;
    pid_t r;
    do r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == pid_ || r < 0) reaped_ = true;
}

}  // namespace tevraweb
