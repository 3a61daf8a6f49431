#pragma once

#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "platform/services/chat.hpp"

namespace caseroll {

// A chat service in memory. With `answers` on, a connect is reported at the next service
// call and joins are granted there; the owner can deliver any event by hand. Records what the
// game sent.
class FakeChatClient final : public ChatClient {
public:
    struct Private {
        std::string user, message;
    };

    explicit FakeChatClient(ChatListener& l) : listener_(l) {}

    bool answers = true;
    // Channel messages come back to their sender, as a channel delivers them to every member.
    bool echo = true;
    int connects = 0, subscribeCalls = 0, disconnects = 0;
    ChatAuth auth;
    std::string appId, appVersion;
    ChatStatus status = ChatStatus::Offline;
    ChatDisconnectCause lastCause = ChatDisconnectCause::None;
    std::vector<std::pair<std::string, std::string>> published;  // channel, message
    std::vector<Private> privates;
    std::vector<std::pair<std::vector<std::string>, int>> subscribeRequests;

    bool connect(const std::string& id, const std::string& version, const ChatAuth& a) override {
        ++connects;
        appId = id;
        appVersion = version;
        auth = a;
        if (state_ == ChatState::Connected || state_ == ChatState::Connecting) return true;
        state_ = ChatState::Connecting;
        if (answers) later([this] { up(); });
        return true;
    }
    void subscribe(const std::vector<std::string>& channels, int history) override {
        ++subscribeCalls;
        subscribeRequests.emplace_back(channels, history);
        if (answers) grantLater(channels);
    }
    void setOnlineStatus(ChatStatus s) override { status = s; }
    void publishMessage(const std::string& channel, const std::string& message) override {
        published.emplace_back(channel, message);
        if (echo && state_ == ChatState::Connected && kept_.count(channel))
            later([this, channel, message] { deliver(channel, {auth.userId}, {message}); });
    }
    void sendPrivateMessage(const std::string& user, const std::string& message) override {
        privates.push_back({user, message});
    }
    bool clearMessages(const std::string& channel) override {
        auto it = kept_.find(channel);
        if (it == kept_.end()) return false;
        it->second.clear();
        return true;
    }
    std::vector<std::pair<std::string, std::string>> keptMessages(
        const std::string& channel) const override {
        auto it = kept_.find(channel);
        return it == kept_.end() ? std::vector<std::pair<std::string, std::string>>{} : it->second;
    }
    void service() override {
        auto due = std::move(due_);
        due_.clear();
        for (auto& f : due) f();
    }
    void disconnect(ChatDisconnectCause cause) override {
        ++disconnects;
        lastCause = cause;
        if (state_ == ChatState::Disconnected) return;
        later([this] { drop(); });
    }
    ChatState state() const override { return state_; }

    // The server's side, as a test plays it; each event arrives at the next service call.
    void deliver(const std::string& channel, std::vector<std::string> senders,
                 std::vector<std::string> messages) {
        for (std::size_t i = 0; i < senders.size() && i < messages.size(); ++i)
            kept_[channel].emplace_back(senders[i], messages[i]);
        listener_.messagesReceived(channel, senders, messages);
    }
    void deliverLater(const std::string& channel, std::vector<std::string> senders,
                      std::vector<std::string> messages) {
        later([=, this] { deliver(channel, senders, messages); });
    }
    // Answers a connect and the joins asked so far that went unanswered.
    void answerPending() {
        answers = true;
        later([this] { up(); });
        for (const auto& r : subscribeRequests) grantLater(r.first);
    }
    void dropLater() {
        later([this] { drop(); });
    }
    void later(std::function<void()> f) { due_.push_back(std::move(f)); }

private:
    // A channel already joined is not reported again.
    void grantLater(const std::vector<std::string>& channels) {
        later([this, channels] {
            if (state_ != ChatState::Connected) return;
            std::vector<std::string> fresh;
            for (const auto& c : channels)
                if (kept_.emplace(c, std::vector<std::pair<std::string, std::string>>{}).second)
                    fresh.push_back(c);
            if (!fresh.empty()) listener_.subscribed(fresh, std::vector<bool>(fresh.size(), true));
        });
    }
    void up() {
        if (state_ != ChatState::Connecting) return;
        state_ = ChatState::Connected;
        listener_.connected();
    }
    void drop() {
        state_ = ChatState::Disconnected;
        kept_.clear();
        listener_.disconnected();
    }

    ChatListener& listener_;
    ChatState state_ = ChatState::Uninitialized;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> kept_;
    std::vector<std::function<void()>> due_;
};

class FakeChatService final : public ChatService {
public:
    // Whether new clients answer connects and joins by themselves.
    bool answers = true;
    std::unique_ptr<ChatClient> makeClient(ChatListener& listener) override {
        auto c = std::make_unique<FakeChatClient>(listener);
        c->answers = answers;
        last_ = c.get();
        ++made;
        return c;
    }
    int made = 0;
    // The newest client; it lives as long as the game that made it.
    FakeChatClient* client() const { return last_; }

private:
    FakeChatClient* last_ = nullptr;
};

}  // namespace caseroll
