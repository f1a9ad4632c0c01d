// tevra-web: a local web server where a person plays tevra on a board.
// Each game is a `tevra` process beside this executable, driven through its
// xboard dialogue; the page and the JSON API are in server.cpp and games.cpp.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <httplib.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "games.h"
#include "server.h"

int main(int argc, char** argv) {
    using namespace tevraweb;
    ServerOptions options;
    std::string error;
    if (!ParseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tevra-web: %s\n%s", error.c_str(), Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    // Standard streams open, so no pipe of a game can take their numbers.
    for (int fd = 0; fd < 3; fd++)
        if (fcntl(fd, F_GETFD) < 0) open("/dev/null", O_RDWR);

    // Signals: a vanished client or engine is an error to handle, not a death;
    // SIGINT and SIGTERM are taken by one thread, which stops the server.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    GameOptions gameOptions;
    gameOptions.enginePath = OwnFolder() + "/tevra";
    gameOptions.maxGames = options.maxGames;
    gameOptions.idleTimeout = options.idleTimeout;
    // A short idle time (tests) shortens the other waits with it.
    gameOptions.leaveGrace = std::min(gameOptions.leaveGrace, options.idleTimeout);
    gameOptions.endedKeep = std::min(gameOptions.endedKeep, options.idleTimeout);
    if (access(gameOptions.enginePath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "tevra-web: cannot run %s\n", gameOptions.enginePath.c_str());
        return 1;
    }
    const std::string webRoot = FindWebRoot(options.webRoot);

    GameTable games(gameOptions);
    httplib::Server server;
    // Each game's request can wait seconds for the program's move: enough
    // threads that the other games and the page's files are still served.
    const std::size_t threads = std::min<std::size_t>(options.maxGames + 8, 64);
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    SetupRoutes(server, games, webRoot, IsLoopback(options.host));

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port < 0) port = 0;
    } else if (!server.bind_to_port(options.host, port)) {
        port = 0;
    }
    if (port == 0) {
        std::fprintf(stderr, "tevra-web: cannot listen on %s port %d\n", options.host.c_str(), options.port);
        return 1;
    }
    const bool ipv6 = options.host.find(':') != std::string::npos;
    std::printf("tevra-web: serving http://%s%s%s:%d/\n", ipv6 ? "[" : "", options.host.c_str(),
                ipv6 ? "]" : "", port);
    std::fflush(stdout);

    std::mutex stopMutex;
    std::condition_variable stopWake;
    bool stopping = false;

    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        {
            std::lock_guard<std::mutex> lock(stopMutex);
            if (stopping) return;  // woken by main at the end
            stopping = true;
        }
        stopWake.notify_all();
        games.Clear();
        server.stop();
    });

    // Idle games end; dead engines are reaped even if nobody asks.
    std::thread sweeper([&] {
        const auto period = std::max(std::chrono::seconds(1),
                                     std::min(options.idleTimeout / 4, gameOptions.leaveGrace / 2));
        std::unique_lock<std::mutex> lock(stopMutex);
        while (!stopping) {
            stopWake.wait_for(lock, period);
            if (stopping) break;
            lock.unlock();
            games.Sweep();
            lock.lock();
        }
    });

    server.listen_after_bind();

    {
        std::lock_guard<std::mutex> lock(stopMutex);
        if (!stopping) {
            stopping = true;
            pthread_kill(signals.native_handle(), SIGTERM);
        }
    }
    stopWake.notify_all();
    signals.join();
    sweeper.join();
    games.Clear();
    std::printf("tevra-web: stopped\n");
    return 0;
}
