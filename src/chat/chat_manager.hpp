#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/controller.hpp"
#include "platform/runtime/routine.hpp"
#include "platform/services/chat.hpp"

namespace caseroll {

// The global chat: connects when the chat tab first opens, joins the channel "general",
// prints what arrives there into the log and sends what the player types.
class ChatManager final : public ControllerOf<ChatManager>, public ChatListener {
public:
    static constexpr const char* GeneralChannel = "general";
    // The log keeps this many lines; older ones leave from the top.
    static constexpr std::size_t kLogLines = 500;

    ChatManager() = default;
    ChatManager(const ChatManager& o);

    std::string_view className() const override { return "ChatManager"; }
    void declare(Binder& b) override;
    void awake() override;
    void start() override;
    void update() override;
    void quit() override;
    bool invoke(std::string_view op, std::string_view arg) override;
    std::optional<Routine> makeRoutine(std::string_view name) override;

    void Chatst();
    void SendMessage2();
    void SendMessage3(const std::string& message);
    void ParseCommand(const std::string& command);

    bool isConnected() const { return _connected; }
    const std::string& name() const { return _name; }
    ChatClient* client() const { return chatClient.get(); }

    // Listener events.
    void connected() override;
    void disconnected() override;
    void messagesReceived(const std::string& channel, const std::vector<std::string>& senders,
                          const std::vector<std::string>& messages) override;
    void subscribed(const std::vector<std::string>& channels,
                    const std::vector<bool>& results) override;
    void unsubscribed(const std::vector<std::string>& channels) override;
    // A private message is shown in its reader's log, marked as private and from whom; the
    // sender's log says so when the server would not deliver one.
    void privateMessageReceived(const std::string& sender, const std::string& message,
                                const std::string& channel) override;
    void privateMessageRefused(const std::string& user, const std::string& reason) override;

private:
    // Retries a failed connection by itself, a little later each time.
    static constexpr float kFirstRetrySeconds = 5.0f;
    static constexpr float kLongestRetrySeconds = 60.0f;

    void makeClient();
    void connect();
    void showStatus(std::string_view english);
    Routine retryLater(float seconds);
    void appendLine(const std::string& line);
    void clearLog();

    std::unique_ptr<ChatClient> chatClient;
    std::string _name;
    ElementRef _chatText, _input, blockimage, loadcirclechat, chatstatus;
    bool _connected = false;
    // The player opened the chat, so a lost or failed connection is tried again.
    bool wanted_ = false;
    bool retryPending_ = false;
    float retrySeconds_ = kFirstRetrySeconds;
    // Byte length of each line in the log, oldest first.
    std::deque<std::size_t> lineSizes_;
};

}  // namespace caseroll
