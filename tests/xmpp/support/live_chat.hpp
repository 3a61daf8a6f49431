#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/xmpp/strophe_chat.hpp"
#include "support/test_game.hpp"

namespace caseroll::test {

// The deployment's chat settings, on the test server's port.
XmppChatConfig liveChatConfig(int port);

// A game whose chat talks to the server on `port`; the player is called `username`. Its first
// frame has run.
TestGame liveChatGame(int port, const std::string& username);

// Steps until `done` holds, some seconds at most (the whole suite may run at once on a busy
// machine); false when it never did.
bool stepUntil(const std::function<void()>& step, const std::function<bool()>& done,
               double seconds = 20);

// The chat log's lines, without their line ends.
std::vector<std::string> logLines(TestGame& t);

// A second chat client that only records what reaches it.
class Listener final : public ChatListener {
public:
    struct Received {
        std::string channel, sender, message;
    };
    Listener(int port, const std::string& name, DebugLog* log = nullptr);
    // Connects, joins "general" and waits for the join.
    bool join(int history = 0);
    void step() { client_->service(); }
    ChatClient& client() { return *client_; }
    // Steps until `n` channel messages from `sender` have arrived.
    bool waitFor(const std::string& sender, std::size_t n);
    std::vector<std::string> from(const std::string& sender) const;

    std::vector<Received> received, privates;
    bool joined = false, dropped = false;

    void messagesReceived(const std::string& channel, const std::vector<std::string>& senders,
                          const std::vector<std::string>& messages) override;
    void privateMessageReceived(const std::string& sender, const std::string& message,
                                const std::string& channel) override;
    void subscribed(const std::vector<std::string>&, const std::vector<bool>&) override {
        joined = true;
    }
    void disconnected() override { dropped = true; }

private:
    DebugLog ownLog_;
    std::string name_;
    std::unique_ptr<ChatClient> client_;
};

}  // namespace caseroll::test
