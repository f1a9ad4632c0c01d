// One `tevra` process, driven through its xboard dialogue over pipes.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace tevra::web {

// Game folders are named tevra-web-PID-START-XXXXXX after the server that
// made them (its process id and start time since boot). Removes those of
// this user whose server is gone; returns how many.
std::size_t RemoveStaleGameFolders();

class EngineProcess {
public:
    // Starts `program` (no shell) in a fresh private folder, since every
    // instance writes its trace file into its working folder, and puts it in
    // xboard mode with a new game; `maxDepth` (0: none) caps its search
    // through its command line. Throws std::runtime_error when it cannot.
    EngineProcess(const std::string& program, std::chrono::milliseconds replyTimeout, int maxDepth = 0);
    // Kills and reaps the process, closes the pipes and removes the folder.
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    enum class Reply { Move, NoLegalMove, Failed };

    // Sends one line (a command or a move). False when the process is gone.
    bool Send(const std::string& line);
    // Waits for the program's answer to its turn: `move X` (X into *move) or
    // its no-legal-move line. Failed on end of output, a refusal or the timeout.
    Reply AwaitMove(std::string* move);

    // False once the process has exited (it is then reaped).
    bool Alive();
    // Ends the process now (it is reaped by the destructor).
    void Kill();

    pid_t Pid() const { return pid_; }
    const std::string& Folder() const { return folder_; }

private:
    bool ReadLine(std::string& line, std::chrono::steady_clock::time_point deadline);
    void Reap(bool wait);
    void Cleanup();

    std::mutex pidMutex_;  // Kill and Alive may come from another thread than the dialogue
    pid_t pid_ = -1;
    bool reaped_ = false;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string folder_;
    std::string buffer_;
    std::chrono::milliseconds timeout_;
};

}  // namespace tevra::web
