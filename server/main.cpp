#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "api/router.hpp"
#include "config/settings.hpp"
#include "http/server.hpp"
#include "store/open_store.hpp"
#include "util/log.hpp"

using namespace caseroll::server;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    auto cl = parseCommandLine(args);
    if (!cl) {
        std::fprintf(stderr, "caseroll-server: %s\n\n%s", cl.error().c_str(), usageText().c_str());
        return 2;
    }
    if (cl->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    Settings& settings = cl->settings;
    Logger log(stderr, settings.logLevel, settings.logRequestsPerSecond);
    if (auto st = ensureStoreSecret(settings, log); !st) {
        log.message(LogLevel::Error, "store", st.error());
        return 1;
    }
    // Bodies of a few hundred kilobytes come and go; with a fixed threshold malloc hands
    // them back to the system when freed, so memory returns to its idle level after a burst.
    mallopt(M_MMAP_THRESHOLD, 256 << 10);

    // Workers inherit this mask, so only the main thread's sigwait sees the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    auto store = openStore(settings);
    if (!store) {
        log.message(LogLevel::Error, "storage", store.error());
        return 1;
    }
    Router router(ApiContext{*store.value(), settings, log});
    HttpServer server(settings, router, log);
    auto port = server.start();
    if (!port) {
        log.message(LogLevel::Error, "listen", port.error());
        return 1;
    }
    const bool v6 = settings.bind.find(':') != std::string::npos;
    std::printf("caseroll-server listening on http://%s%s%s:%u\n", v6 ? "[" : "",
                settings.bind.c_str(), v6 ? "]" : "", static_cast<unsigned>(port.value()));
    std::fflush(stdout);
    log.message(LogLevel::Info, "started",
                isPostgresUrl(settings.db) ? "storage=postgresql" : "storage=sqlite");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    log.message(LogLevel::Info, "stopping");
    server.stop();
    return 0;
}
