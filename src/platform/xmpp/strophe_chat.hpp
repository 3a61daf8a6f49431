#pragma once

#include <memory>
#include <string>

#include "platform/log/debug_log.hpp"
#include "platform/services/chat.hpp"

namespace caseroll {

struct XmppChatConfig {
    // Where to connect: an address, or a name looked up away from the main thread.
    std::string host;
    int port = 0;
    // The chat host players sign in to without an account.
    std::string domain;
    // The room of the channel "general"; other channels live beside it.
    std::string room;
};

// The chat service over XMPP (libstrophe): channels are rooms of one room service, a channel's
// history is the room's, a private message goes to a room occupant, "online" is presence.
// Encryption is required except on loopback. Each client's connection is stepped by
// service() without waiting; only a lookup of a host name runs on a thread of its own.
class XmppChatService final : public ChatService {
public:
    XmppChatService(XmppChatConfig config, DebugLog* log);
    std::unique_ptr<ChatClient> makeClient(ChatListener& listener) override;

private:
    XmppChatConfig config_;
    DebugLog* log_;
};

}  // namespace caseroll
