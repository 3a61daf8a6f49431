/*
 * Puts real chat clients on a server at a given port, either inside a whole game or as a bare
 * recording client, and drives them from the calling thread. A wait alternates one step with a
 * check: stepping services the client, its callbacks fill the vectors and flags, and the check
 * reads them. A Listener connects and subscribes in join, which comes before any wait for
 * messages.
 */
#include "support/live_chat.hpp"

#include <chrono>
#include <thread>

#include "state/pref_keys.hpp"

namespace caseroll::test {

XmppChatConfig liveChatConfig(int port) {
    const Settings& s = realData()->settings;
    return XmppChatConfig{s.chatHost, port, s.chatDomain, s.chatRoom};
}

TestGame liveChatGame(int port, const std::string& username) {
    TestGame t = makeGameWith([port](Services& s) {
        s.chat = std::make_unique<XmppChatService>(liveChatConfig(port), s.log.get());
    });
    if (t.game) {
        // The name is stored before the first frame runs, so that frame already sees it.
        t.prefs->setString(keys::username, username);
        t.frames(1);
    }
    return t;
}

bool stepUntil(const std::function<void()>& step, const std::function<bool()>& done,
               double seconds) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(static_cast<long long>(seconds * 1e6));
    // The condition is tested before the clock, so one that already holds succeeds without a step,
    // even with zero seconds.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<std::string> logLines(TestGame& t) {
    const std::string text = t->scene().findByName("chatlog")->label->text;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            // Text after the last line end is kept but marked, so "a\r\nb" gives "a" and
            // "b(unended)" and a missing line end shows up in a comparison.
            lines.push_back(text.substr(at) + "(unended)");
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

Listener::Listener(int port, const std::string& name, DebugLog* log) : name_(name) {
    // ownLog_ is declared before client_ and so destroyed after it, which keeps the fallback log
    // alive for the client's whole life.
    XmppChatService service(liveChatConfig(port), log ? log : &ownLog_);
    client_ = service.makeClient(*this);
}

bool Listener::join(int history) {
    client_->connect("caseroll-test", "1", ChatAuth{name_});
    client_->subscribe({"general"}, history);
    // A disconnect ends the wait early; the final test of joined then turns that into false.
    return stepUntil([this] { step(); }, [this] { return joined || dropped; }) && joined;
}

bool Listener::waitFor(const std::string& sender, std::size_t n) {
    return stepUntil([this] { step(); }, [&] { return from(sender).size() >= n; });
}

std::vector<std::string> Listener::from(const std::string& sender) const {
    std::vector<std::string> out;
    for (const auto& r : received)
        if (r.sender == sender) out.push_back(r.message);
    return out;
}

void Listener::messagesReceived(const std::string& channel, const std::vector<std::string>& senders,
                                const std::vector<std::string>& messages) {
    // The two lists run in parallel, so messages needs at least as many entries as senders.
    for (std::size_t i = 0; i < senders.size(); ++i)
        received.push_back({channel, senders[i], messages[i]});
}

void Listener::privateMessageReceived(const std::string& sender, const std::string& message,
                                      const std::string& channel) {
    privates.push_back({channel, sender, message});
}

}  // namespace caseroll::test
