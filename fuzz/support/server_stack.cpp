/*
 * Assembles settings, log, storage and router in one process, then sends the router a sign-in and
 * a record registration. The token and account id from that sign-in are kept for fuzz targets to
 * use. A setup step that fails ends the process through fault.
 */
#include "support/server_stack.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "store/open_store.hpp"

namespace caseroll::fuzz {

using namespace caseroll::server;

void fault(const std::string& what) {
    std::fprintf(stderr, "caseroll fuzz: %s\n", what.c_str());
    std::abort();
}

ServerStack::ServerStack() {
    settings_.db = (dir_.path() / "server.db").string();
    settings_.port = 0;  // a free port: the game's own server may be on the default one
    // Few threads: the fuzzer sends one request at a time on a shared machine.
    settings_.threads = 1;
    settings_.storageThreads = 2;
    settings_.pgPool = 1;
    settings_.logLevel = LogLevel::Error;
    logFile_ = std::fopen("/dev/null", "w");
    if (!logFile_) fault("cannot open /dev/null");
    log_ = std::make_unique<Logger>(logFile_, settings_.logLevel);
    auto store = openStore(settings_);
    if (!store) fault("storage: " + store.error());
    store_ = std::move(store.value());
    // The context refers to the store, settings and log rather than copying them, so they must
    // exist before the router and outlive it.
    router_ = std::make_unique<Router>(ApiContext{*store_, settings_, *log_});

    const ApiReply in = router_->handle(
        {"POST", "/services/signin", "", "", R"({"credential":"fuzzing-device-credential"})"});
    // With exceptions off, malformed JSON gives a value that is not an object, which the check
    // below catches.
    const auto j = nlohmann::json::parse(in.body, nullptr, false);
    if (in.status != 200 || !j.is_object() || !j.contains("token") || !j.contains("id"))
        fault("the harness could not sign in: " + in.body);
    token_ = j["token"].get<std::string>();
    accountId_ = j["id"].get<std::string>();
    const std::string bearer = "Bearer " + token_, form = "Id=" + accountId_;
    if (router_->handle({"POST", "/vault/db/regcase3.php", bearer, "", form}).status != 200)
        fault("the harness could not register its record");
}

ServerStack::~ServerStack() {
    // Users go before what they use: the router before the store and log, the logger before its
    // file. The scratch folder, a member, is removed after this body.
    router_.reset();
    store_.reset();
    log_.reset();
    if (logFile_) std::fclose(logFile_);
}

}  // namespace caseroll::fuzz
