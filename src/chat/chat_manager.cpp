/*
 * Runs the global chat over a client that is made once and kept, with update() servicing it each
 * frame. Opening the tab calls Chatst(), which connects under a stored name and asks to join the
 * channel; _connected turns true only when subscribed() reports the join. Until quit() clears
 * wanted_, a lost connection starts one delayed retry at a time. Outgoing text passes through
 * SendMessage3(), while incoming text goes through drawableChatText() and is added by
 * appendLine(), which limits the log.
 */
#include "chat/chat_manager.hpp"

#include <algorithm>

#include "chat/chat_text.hpp"
#include "platform/runtime/binder.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"
#include "state/pref_keys.hpp"
#include "state/shell.hpp"
#include "state/text.hpp"

namespace caseroll {

// A copy is a fresh controller: it makes its own client when it starts.
ChatManager::ChatManager(const ChatManager& o)
    : ControllerOf<ChatManager>(o),
      ChatListener(),
      _chatText(o._chatText),
      _input(o._input),
      blockimage(o.blockimage),
      loadcirclechat(o.loadcirclechat),
      chatstatus(o.chatstatus) {}

void ChatManager::declare(Binder& b) {
    b.ref("_chatText", _chatText);
    b.ref("_input", _input);
    b.ref("blockimage", blockimage);
    b.ref("loadcirclechat", loadcirclechat);
    b.ref("chatstatus", chatstatus);
}

void ChatManager::awake() {
    game().slot<ChatManager>().set(this);
    // The chat tab connects; while it waits, the cover and the spinner show.
    shell(game()).chatTabShown.connect(lifetime(), [this] {
        // Chatst() goes first so the check below sees its outcome; a chat that is already joined
        // returns at once there and gets no cover.
        Chatst();
        if (!isConnected()) {
            blockimage.show();
            loadcirclechat.show();
        }
    });
}

// The desktop loop keeps running in the background by itself, so only the client is left.
void ChatManager::start() {
    if (!chatClient) makeClient();
}

void ChatManager::update() {
    if (chatClient) chatClient->service();
}

void ChatManager::quit() {
    // Cleared before the disconnect, so a disconnected() event that follows returns early and no
    // retry is started while the game ends.
    wanted_ = false;
    if (chatClient) chatClient->disconnect(ChatDisconnectCause::ClientQuit);
}

void ChatManager::makeClient() {
    chatClient = game().chat().makeClient(*this);
}

void ChatManager::Chatst() {
    if (_connected) return;
    wanted_ = true;
    connect();
}

void ChatManager::connect() {
    showStatus("Connecting to the chat…");
    PreferenceStore& prefs = game().prefs();
    const std::string chosen = prefs.getString(keys::AnotherName);
    _name = prefs.exists(keys::AnotherName) && !chosen.empty() ? chosen
                                                               : prefs.getString(keys::username);
    game().log().write("Name: " + _name);
    if (!chatClient) makeClient();
    const Settings& s = game().data().settings;
    chatClient->connect(s.chatAppId, s.appVersion, ChatAuth{_name});
    connected();
}

void ChatManager::connected() {
    chatClient->subscribe({GeneralChannel}, 10);
    chatClient->setOnlineStatus(ChatStatus::Online);
}

void ChatManager::subscribed(const std::vector<std::string>& channels, const std::vector<bool>&) {
    for (const std::string& channel : channels) {
        chatClient->publishMessage(channel, "joined.");
        _connected = true;
        blockimage.hide();
        loadcirclechat.hide();
        chatstatus.hide();
        // A successful join starts the delays over, so the next lost connection is retried after 5
        // seconds and not after the last, longer wait.
        retrySeconds_ = kFirstRetrySeconds;
    }
}

void ChatManager::unsubscribed(const std::vector<std::string>& channels) {
    for (const std::string& channel : channels) chatClient->publishMessage(channel, "left.");
}

void ChatManager::disconnected() {
    _connected = false;
    // A connection that failed before the join would leave the cover over every control; it
    // goes, so the player can open the tab again to retry.
    if (loadcirclechat.shown()) {
        blockimage.hide();
        loadcirclechat.hide();
    }
    if (!wanted_) return;
    // The tab says so instead of staying blank, and the connection is tried again by itself.
    showStatus("Could not join the chat. Trying again by itself…");
    // Further disconnect events during one wait find the flag set, which keeps them to a single
    // ChatRetry routine.
    if (!retryPending_) {
        retryPending_ = true;
        startRoutine("ChatRetry");
    }
}

void ChatManager::showStatus(std::string_view english) {
    chatstatus.setText(caption(game(), english));
    chatstatus.show();
}

Routine ChatManager::retryLater(float seconds) {
    co_await waitSeconds(game().time(), seconds);
    // Cleared before connect(), so a failure of this new attempt can schedule the next one.
    retryPending_ = false;
    if (_connected || !wanted_) co_return;
    // Doubles the delay for the attempt after this one: the waits run 5, 10, 20, 40 and then 60
    // seconds, as 80 is capped.
    retrySeconds_ = std::min(retrySeconds_ * 2, kLongestRetrySeconds);
    // While the chat is in view the retry looks like an opening of the tab.
    const Element* log = _chatText.get();
    if (log && log->shownInHierarchy()) {
        blockimage.show();
        loadcirclechat.show();
    }
    connect();
}

std::optional<Routine> ChatManager::makeRoutine(std::string_view name) {
    if (name == "ChatRetry") return retryLater(retrySeconds_);
    return std::nullopt;
}

void ChatManager::messagesReceived(const std::string& channel,
                                   const std::vector<std::string>& senders,
                                   const std::vector<std::string>& messages) {
    if (channel != GeneralChannel) return;
    // Sender and message are paired by index, and the shorter list ends the loop, so lists of
    // unequal length are not read past their end.
    for (std::size_t i = 0; i < senders.size() && i < messages.size(); ++i)
        appendLine(drawableChatText(senders[i]) + ": " + drawableChatText(messages[i]) + "\r\n");
}

void ChatManager::privateMessageReceived(const std::string& sender, const std::string& message,
                                         const std::string&) {
    // The caption is cut at its place holders first, so a name that reads "{text}" stays a name.
    const std::string line = caption(game(), "From {name} (private): {text}");
    // In the English caption {name} starts at 5 and {text} at 23, so the middle piece is 23 - 5 -
    // 6 = 12 bytes from offset 11; 6 is the length of either place holder. A caption that lacks
    // one, or has the text before the name, adds no line.
    const std::size_t name = line.find("{name}"), body = line.find("{text}");
    if (name == std::string::npos || body == std::string::npos || body < name) return;
    appendLine(line.substr(0, name) + drawableChatText(sender) +
               line.substr(name + 6, body - name - 6) + drawableChatText(message) +
               line.substr(body + 6) + "\r\n");
}

void ChatManager::privateMessageRefused(const std::string& user, const std::string& reason) {
    game().log().write("chat: the private message to " + user + " was refused: " + reason);
    const std::string_view line =
        reason == "item-not-found"
            ? "{name} is not in the chat: the private message was not delivered."
            : "The private message to {name} was not delivered.";
    appendLine(filledIn(caption(game(), line), {{"{name}", drawableChatText(user)}}) + "\r\n");
}

// lineSizes_ mirrors the label: each append adds one entry with the line's byte length, line end
// included. Past 500 entries the sizes of the oldest lines are summed and erased from the front in
// one step, so the cut falls between two lines and not inside a character.
void ChatManager::appendLine(const std::string& line) {
    Element* e = _chatText.get();
    if (!e || !e->label) return;
    std::string& text = e->label->text;
    text += line;
    lineSizes_.push_back(line.size());
    std::size_t drop = 0;
    while (lineSizes_.size() > kLogLines) {
        drop += lineSizes_.front();
        lineSizes_.pop_front();
    }
    if (drop > 0) text.erase(0, drop);
}

void ChatManager::clearLog() {
    _chatText.setText("");
    // The sizes go with the text; stale entries would make a later appendLine() erase bytes of
    // newer lines.
    lineSizes_.clear();
}

void ChatManager::SendMessage2() {
    Element* e = _input.get();
    if (!e || !e->input || e->input->text.empty()) return;
    const std::string message = e->input->text;
    SendMessage3(message);
    e->input->text.clear();
}

void ChatManager::SendMessage3(const std::string& message) {
    if (!chatClient) makeClient();
    if (message.starts_with('/')) {
        ParseCommand(message);
        return;
    }
    // Exactly one dash makes a private message: "bob-hi" sends "hi" to bob, while "a-b-c" and text
    // without a dash go to the general channel.
    const std::size_t dash = message.find('-');
    const bool twoParts =
        dash != std::string::npos && message.find('-', dash + 1) == std::string::npos;
    if (twoParts)
        chatClient->sendPrivateMessage(message.substr(0, dash), message.substr(dash + 1));
    else
        chatClient->publishMessage(GeneralChannel, message);
}

void ChatManager::ParseCommand(const std::string& command) {
    if (command.size() < 1 || command.substr(1) != "clear") return;
    clearLog();
    if (chatClient) chatClient->clearMessages(GeneralChannel);
}

bool ChatManager::invoke(std::string_view op, std::string_view arg) {
    if (op == "Chatst")
        Chatst();
    else if (op == "SendMessage2")
        SendMessage2();
    else if (op == "SendMessage3")
        SendMessage3(std::string(arg));
    else if (op == "ParseCommand")
        ParseCommand(std::string(arg));
    else
        return false;
    return true;
}

}  // namespace caseroll
