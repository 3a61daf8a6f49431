#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace caseroll::server::test {

// The server binary as a child process, its stdout on a pipe and its stderr in a file.
class ServerProcess {
public:
    ServerProcess(const std::vector<std::string>& args, const std::string& errFile);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The first line the server prints, or empty when it exits first.
    std::string firstLine();
    // The port of the "listening on" line, or 0 when the server did not start.
    int listeningPort();

    // Asks the server to stop and answers its exit status.
    int terminate();
    // Ends it at once, as a crash or a power cut would, mid-write or not.
    void kill();

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace caseroll::server::test
