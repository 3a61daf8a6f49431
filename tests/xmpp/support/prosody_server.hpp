#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

namespace caseroll::test {

// A throwaway Prosody with the deployment's configuration on a free loopback port, its data
// (room, history, log) in a temporary folder removed afterwards. Runs under root too, as in CI.
class ProsodyServer {
public:
    // Null, with its log on stderr, when it does not answer within a few seconds.
    static std::unique_ptr<ProsodyServer> start();
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    int port() const { return port_; }
    // Stops the server and waits for it to end; start again on the same port and data.
    void stop();
    bool restart();
    // The end of its log, for failure messages.
    std::string logTail() const;

private:
    ProsodyServer() = default;
    bool launch();

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace caseroll::test
