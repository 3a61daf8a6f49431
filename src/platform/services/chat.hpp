#pragma once

#include <memory>
#include <string>
#include <vector>

namespace caseroll {

enum class ChatState {
    Uninitialized,
    Connecting,
    Authenticating,
    Connected,
    Disconnecting,
    Disconnected
};
enum class ChatStatus { Offline, Online };
// Why a connection ended, as the client's own logic saw it.
enum class ChatDisconnectCause { None, ClientQuit, ServerClosed, ConnectFailed };

// The events a chat client delivers. They arrive only from ChatClient::service(), on the main
// thread, never from inside another call of the game.
class ChatListener {
public:
    virtual ~ChatListener() = default;
    virtual void connected() {}
    virtual void disconnected() {}
    virtual void chatStateChanged(ChatState) {}
    // senders and messages have the same length; messages of one delivery come in one call.
    virtual void messagesReceived(const std::string& channel,
                                  const std::vector<std::string>& senders,
                                  const std::vector<std::string>& messages) {
        (void)channel, (void)senders, (void)messages;
    }
    virtual void privateMessageReceived(const std::string& sender, const std::string& message,
                                        const std::string& channel) {
        (void)sender, (void)message, (void)channel;
    }
    // The server would not deliver a private message to `user` (not in the room, or the
    // sender is not); `reason` is the server's condition, for the log.
    virtual void privateMessageRefused(const std::string& user, const std::string& reason) {
        (void)user, (void)reason;
    }
    virtual void subscribed(const std::vector<std::string>& channels,
                            const std::vector<bool>& results) {
        (void)channels, (void)results;
    }
    virtual void unsubscribed(const std::vector<std::string>& channels) { (void)channels; }
    virtual void statusUpdated(const std::string& user, ChatStatus status, bool gotMessage,
                               const std::string& message) {
        (void)user, (void)status, (void)gotMessage, (void)message;
    }
    virtual void userSubscribed(const std::string& channel, const std::string& user) {
        (void)channel, (void)user;
    }
    virtual void userUnsubscribed(const std::string& channel, const std::string& user) {
        (void)channel, (void)user;
    }
    virtual void debugText(int level, const std::string& text) { (void)level, (void)text; }
};

struct ChatAuth {
    std::string userId;  // also the name shown beside the user's messages
};

// A connection to the chat service: public channels with their history, private messages
// and the user's online status.
class ChatClient {
public:
    virtual ~ChatClient() = default;
    // Starts connecting; false when the request could not even be made. A connect while one
    // is under way or up changes nothing.
    virtual bool connect(const std::string& appId, const std::string& appVersion,
                         const ChatAuth& auth) = 0;
    // Asks to join the channels with up to `history` past messages of each. Asked before the
    // connection is up, the join waits for it.
    virtual void subscribe(const std::vector<std::string>& channels, int history) = 0;
    virtual void setOnlineStatus(ChatStatus status) = 0;
    virtual void publishMessage(const std::string& channel, const std::string& message) = 0;
    virtual void sendPrivateMessage(const std::string& user, const std::string& message) = 0;
    // Clears the messages kept for a subscribed public channel; false when there is none.
    virtual bool clearMessages(const std::string& channel) = 0;
    // The messages kept for a channel, oldest first, as "sender" and "message" pairs.
    virtual std::vector<std::pair<std::string, std::string>> keptMessages(
        const std::string& channel) const = 0;
    // Exchanges data with the server and delivers the events; called once per frame. Never
    // waits on the network.
    virtual void service() = 0;
    virtual void disconnect(ChatDisconnectCause cause) = 0;
    virtual ChatState state() const = 0;
};

// Makes clients; one per game.
class ChatService {
public:
    virtual ~ChatService() = default;
    virtual std::unique_ptr<ChatClient> makeClient(ChatListener& listener) = 0;
};

}  // namespace caseroll
