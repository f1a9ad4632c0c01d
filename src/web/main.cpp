// tevra-web: a local web server where a person plays tevra on a board.
// Each game is a `tevra` process beside this executable, driven through its
// xboard dialogue; the page and the JSON API are in server.cpp and games.cpp.
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "engine_process.h"
#include "games.h"
#include "server.h"

int main(int argc, char** argv) {
    using namespace tevra::web;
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
    SettleOptions(options);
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
    gameOptions.maxGamesPerClient = options.gamesPerClient;
    gameOptions.idleTimeout = options.idleTimeout;
    // A short idle time (tests) shortens the other waits with it.
    gameOptions.leaveGrace = std::min(gameOptions.leaveGrace, options.idleTimeout);
    gameOptions.endedKeep = std::min(gameOptions.endedKeep, options.idleTimeout);
    if (access(gameOptions.enginePath.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "tevra-web: cannot run %s\n", gameOptions.enginePath.c_str());
        return 1;
    }
    const std::string webRoot = FindWebRoot(options.webRoot);
    // Game folders of earlier runs that ended without cleaning up (killed).
    const std::size_t stale = RemoveStaleGameFolders();
    if (stale)
        std::fprintf(stderr, "tevra-web: removed %zu game folder%s left by an earlier run\n", stale, stale == 1 ? "" : "s");

    GameTable games(gameOptions);
    WebServer server(options, games, webRoot);
    if (!server.Listen(error)) {
        std::fprintf(stderr, "tevra-web: %s\n", error.c_str());
        return 1;
    }
    const std::string url = PublicUrl(options, server.Port());
    if (IsLoopback(options.host)) {
        std::printf("tevra-web: serving %s\n", url.c_str());
    } else {
        // Deliberate, but said out loud: anyone on the network with the
        // token can play, and take this machine's time.
        std::printf("tevra-web: serving %s (reachable from the network: anyone with this address can play)\n",
                    url.c_str());
        if (options.tokenGiven) std::printf("tevra-web: the API needs the token given with --token\n");
    }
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
        server.Stop();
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

    server.Run();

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
