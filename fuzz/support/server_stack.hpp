#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "api/router.hpp"
#include "config/settings.hpp"
#include "store/record_store.hpp"
#include "support/scratch_dir.hpp"
#include "util/log.hpp"

namespace caseroll::fuzz {

// The server's request handler as the server binary wires it: the router over real SQLite
// storage in a scratch folder, logging errors to nowhere. One player is signed in and has a
// record, so requests can carry a token that works.
class ServerStack {
public:
    ServerStack();
    ~ServerStack();
    ServerStack(const ServerStack&) = delete;
    ServerStack& operator=(const ServerStack&) = delete;

    server::Settings& settings() { return settings_; }
    server::Logger& log() { return *log_; }
    const server::Router& router() const { return *router_; }
    const std::string& token() const { return token_; }
    const std::string& accountId() const { return accountId_; }

private:
    ScratchDir dir_;
    server::Settings settings_;
    std::FILE* logFile_ = nullptr;
    std::unique_ptr<server::Logger> log_;
    std::unique_ptr<server::RecordStore> store_;
    std::unique_ptr<server::Router> router_;
    std::string token_, accountId_;
};

// Stops the process with the message: what a fuzz target does when it finds a fault that is
// not a crash.
[[noreturn]] void fault(const std::string& what);

}  // namespace caseroll::fuzz
