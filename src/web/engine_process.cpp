/*
 * Runs the engine as a child process in its own temporary folder and exchanges lines with it over
 * two pipes. The constructor makes the folder, the pipes and the process in that order, then sends
 * the opening commands. After that Send writes to the engine, and AwaitMove reads through
 * ReadLine, which keeps unread output in buffer_. pidMutex_ and reaped_ guard the process id, so
 * that it is not signalled or waited for after being reaped. Folder names carry the server's
 * identity, which lets RemoveStaleGameFolders tell leftovers from folders in use.
 */
#include "engine_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "entry/consolelines.h"

extern char** environ;

namespace tevra::web {

namespace {

// An empty TMPDIR counts as unset. New folders and the search for stale ones both use this base,
// so leftovers under a different TMPDIR are not found.
std::string TempBase() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

// A process's start time in clock ticks since boot (with its id, it names
// one process for good); empty when there is no such process.
std::string StartTime(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return {};
    // The second field is the command name in parentheses, which may itself hold spaces or ')';
    // only the last ')' surely ends it.
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) return {};
    std::istringstream fields(stat.substr(name + 1));
    std::string field;
    // The first field after the name is number 3, so counting starts there; number 22 is the start
    // time.
    for (int i = 3; i <= 22 && fields >> field; i++)
        if (i == 22) return field;
    return {};
}

const std::string& FolderPrefix() {
    static const std::string prefix = "tevra-web-" + std::to_string(getpid()) + "-" +
                                      StartTime(std::to_string(getpid())) + "-";
    return prefix;
}

std::string TempFolder() {
    std::string pattern = TempBase() + "/" + FolderPrefix() + "XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot create a game folder: ") + std::strerror(errno));
    return pattern;
}

// Setting -1 makes a second call harmless; closing the old number again could hit a descriptor
// another thread has just opened.
void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::size_t RemoveStaleGameFolders() {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TempBase(), ec)) {
        // tevra-web-PID-START-XXXXXX, a real folder (not a link) of this user.
        const std::string name = entry.path().filename().string();
        if (name.rfind("tevra-web-", 0) != 0) continue;
        const std::string rest = name.substr(10);
        const std::size_t a = rest.find('-'), b = a == std::string::npos ? a : rest.find('-', a + 1);
        // In "123-4567-AbCdEf" a is 3 and b is 8; the size must be 15, for the dash at b and six
        // characters after it.
        if (b == std::string::npos || rest.size() != b + 7) continue;
        const std::string pid = rest.substr(0, a), start = rest.substr(a + 1, b - a - 1);
        // An empty start is refused here, so the empty answer StartTime gives for a vanished
        // process cannot match it below.
        if (!AllDigits(pid) || !AllDigits(start)) continue;
        struct stat st;
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        // Its server still runs (the same id started at the same moment).
        if (StartTime(pid) == start) continue;
        std::error_code failed;
        fs::remove_all(entry.path(), failed);
        if (!failed) removed++;
    }
    return removed;
}

EngineProcess::EngineProcess(const std::string& program, std::chrono::milliseconds replyTimeout, int maxDepth)
    : timeout_(replyTimeout) {
    folder_ = TempFolder();
    // Close-on-exec everywhere: a game's pipes must not leak into the other
    // games' processes, spawned from other threads at any moment.
    int in[2], out[2];
    // The destructor does not run when a constructor throws, so each failure path from here on
    // must undo the earlier steps itself.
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
    // The copies made by dup2 are not close-on-exec, so they survive into the program while the
    // original pipe ends close. Standard error stays the server's.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // File actions run before the program is executed, so a relative path in `program` is resolved
    // from the game folder.
    posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
    // The HTTP library's sockets are not close-on-exec: close all the rest.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals are inherited through exec; the engine starts with none blocked
    // and default handling instead of the server's settings.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A group of its own: a Ctrl-C at the server's terminal is the server's
    // to handle; it ends its games itself.
    posix_spawnattr_setpgroup(&attr, 0);
    // Without these flags posix_spawn ignores the mask, defaults and group set above.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string name = "tevra", option = "--max-depth", depth = std::to_string(maxDepth);
    char* plain[] = {name.data(), nullptr};
    char* capped[] = {name.data(), option.data(), depth.data(), nullptr};
    char** argv = maxDepth > 0 ? capped : plain;
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The child's ends must be closed here: while the server held out[1], reading would not see
    // end of output when the engine exits, and while it held in[0], writing would not fail.
    close(in[0]);
    close(out[1]);
    toEngine_ = in[1];
    fromEngine_ = out[0];
    // posix_spawn returns the error number itself, so the message uses rc and not errno.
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

// Kill must precede the blocking Reap, which could otherwise wait on a running engine. The folder
// goes last, when the process can no longer write into it. A repeated call finds the descriptors
// at -1, the process reaped and the folder name empty.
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
        // A pipe may accept only part of the text, so the loop sends the remainder. EPIPE is
        // returned only where SIGPIPE is ignored or blocked; its default action would end the
        // server.
        const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // EPIPE: the process is gone
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool EngineProcess::ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Buffered lines are served before the clock is checked, so a line already received is
        // returned even after the deadline.
        const auto eol = buffer_.find('\n');
        if (eol != std::string::npos) {
            line = buffer_.substr(0, eol);
            buffer_.erase(0, eol + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        // The time left is worked out anew each round, so signals and partial lines do not extend
        // the wait. The cast truncates: 0.6 ms left counts as 0 and ends it.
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
        // One read may bring several lines or a piece of one; what follows the first newline waits
        // here for the next call.
        buffer_.append(chunk, static_cast<std::size_t>(n));
        if (buffer_.size() > 1 << 20) return false;  // no line of the program is this long
    }
}

EngineProcess::Reply EngineProcess::AwaitMove(std::string* move) {
    // One deadline covers all the lines read, so banner output does not prolong the wait. `move`
    // must not be null, and is written only when the result is Reply::Move.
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
    // waitpid gives 0 while the child runs. ECHILD means there is no such child left to wait for,
    // so the id must not be used again either.
    if (r == pid_ || (r < 0 && errno == ECHILD)) reaped_ = true;
    return !reaped_;
}

void EngineProcess::Kill() {
    std::lock_guard<std::mutex> lock(pidMutex_);
    // Only an unreaped child: its pid cannot have been reused yet.
    if (!reaped_ && pid_ > 0) kill(pid_, SIGKILL);
}

// With `wait` the mutex is held until the process ends, which also blocks Alive and Kill in other
// threads; Cleanup therefore kills first.
void EngineProcess::Reap(bool wait) {
    std::lock_guard<std::mutex> lock(pidMutex_);
    if (reaped_ || pid_ <= 0) return;
    int status;
    pid_t r;
    do r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    while (r < 0 && errno == EINTR);
    // A result of 0, possible only without `wait`, means still running and leaves reaped_ false.
    if (r == pid_ || r < 0) reaped_ = true;
}

}  // namespace tevra::web
