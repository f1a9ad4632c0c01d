// tevra-web: serves the page on which a person plays tevra in a browser. The
// program thinks in the browser (the engine built for it, in the page's
// folder) and the games stay there: the server only serves files.
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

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

    // Signals: a vanished client is an error to handle, not a death; SIGINT,
    // SIGTERM and SIGHUP are taken by one thread, which stops the server.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    const std::string webRoot = FindWebRoot(options.webRoot);
    WebServer server(options, webRoot);
    if (!server.Listen(error)) {
        std::fprintf(stderr, "tevra-web: %s\n", error.c_str());
        return 1;
    }
    const std::string url = PublicUrl(options, server.Port());
    if (IsLoopback(options.host)) {
        std::printf("tevra-web: serving %s\n", url.c_str());
    } else {
        // Deliberate, but said out loud: anyone on the network with the
        // address can open the page.
        std::printf("tevra-web: serving %s (reachable from the network: anyone with this address can play)\n",
                    url.c_str());
    }
    if (options.requireToken && options.tokenGiven)
        std::printf("tevra-web: the page is at /TOKEN/, the token given with --token\n");
    std::fflush(stdout);

    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.Stop();
    });
    server.Run();
    // Stopped otherwise than by a signal: the signal thread is woken by one.
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    std::printf("tevra-web: stopped\n");
    return 0;
}
