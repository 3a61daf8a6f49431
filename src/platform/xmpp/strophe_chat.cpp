/*
 * Connects the game to an XMPP server through libstrophe and presents multi-user rooms as chat
 * channels. Apart from looking up a host name, the work runs on the caller's thread and is driven
 * by service(), which must be called regularly: it collects the lookup's answer, reads the
 * connection, releases a finished one and then delivers queued events. The static handlers turn
 * stanzas into changes of the room table and into such events, and the listener is called only
 * from deliver(). A connection goes from connect() through open() and onConnection to ended(),
 * which resets the rooms.
 */
#include "platform/xmpp/strophe_chat.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <strophe.h>
#include <sys/socket.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <variant>

namespace caseroll {

namespace {

constexpr const char* kMucNs = "http://jabber.org/protocol/muc";
constexpr const char* kMucUserNs = "http://jabber.org/protocol/muc#user";
constexpr const char* kStanzaErrorNs = "urn:ietf:params:xml:ns:xmpp-stanzas";
// The messages kept per channel, like the game's log.
constexpr std::size_t kKeptMessages = 500;
// Attempts at a free nickname before the join is given up.
constexpr int kNickAttempts = 5;
// Per frame, the connection is read for at most this long, so a burst never stalls a frame.
constexpr auto kServiceBudget = std::chrono::microseconds(2000);
constexpr int kReadsPerService = 16;
// Private messages remembered for their refusal; the server answers long before this many.
constexpr std::size_t kPendingPrivates = 64;

// Library setup is done once per process, however many clients are made.
std::once_flag libraryReady;

bool isLoopback(const std::string& ip) {
    in_addr v4{};
    if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, ip.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isAddress(const std::string& host) {
    in_addr v4{};
    in6_addr v6{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, host.c_str(), &v6) == 1;
}

// Outgoing text as XML may carry it: invalid UTF-8 and characters XML forbids (most control
// characters) would make the server close the stream.
std::string xmlSafe(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte announces the sequence length. A stray continuation byte or an impossible
        // lead byte gives 0 and is refused below.
        std::size_t len = b < 0x80           ? 1
                          : (b >> 5) == 0x6  ? 2
                          : (b >> 4) == 0xE  ? 3
                          : (b >> 3) == 0x1E ? 4
                                             : 0;
        // 0xC0 and 0xC1 could only start overlong forms, and anything above 0xF4 would lie past
        // U+10FFFF. The length check keeps the next loop inside the string when a sequence is cut
        // off.
        bool ok = len > 0 && i + len <= s.size() && !(b == 0xC0 || b == 0xC1 || b > 0xF4);
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (ok) {
            // The smallest code point each length may carry, which catches overlong forms. E2 82
            // AC decodes to 0x20AC and passes; E0 80 AF decodes to 0x2F, below 0x800, and fails.
            // Surrogates and the two noncharacters at the end of the first plane fail as well.
            const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = c >= least[len] && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF && c != 0xFFFE &&
                 c != 0xFFFF;
        }
        if (!ok) {
            // A bad byte becomes U+FFFD and only that byte is skipped, so a valid character right
            // after it survives: C3 41 gives the replacement and then "A".
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        // Forbidden control characters are valid UTF-8, so they are left out without a
        // replacement.
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out.append(s, i, len);
        i += len;
    }
    return out;
}

// The answer of a name lookup, shared by the lookup thread and the client. Both hold it by
// shared_ptr, so it stays alive when the client goes first; `m` guards the other fields.
struct Resolution {
    std::mutex m;
    bool done = false;
    std::string address, error;
};

std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}

class XmppChatClient final : public ChatClient {
public:
    XmppChatClient(const XmppChatConfig& config, DebugLog* log, ChatListener& listener)
        : config_(config), log_(log), listener_(listener), random_(std::random_device{}()) {
        std::call_once(libraryReady, [] { xmpp_initialize(); });
        logger_.handler = &XmppChatClient::onLog;
        logger_.userdata = this;
        // The context keeps a pointer to logger_, so the logger is filled in first and lives in
        // this object as long as the context does.
        ctx_ = xmpp_ctx_new(nullptr, &logger_);
        // The configured room splits at the '@' into the general channel's name and the service
        // that hosts the other rooms. Without an '@' the whole text is the service and the general
        // name is empty.
        const auto at = config_.room.find('@');
        roomService_ = at == std::string::npos ? config_.room : config_.room.substr(at + 1);
        generalName_ = at == std::string::npos ? std::string() : config_.room.substr(0, at);
    }

    ~XmppChatClient() override {
        // The goodbye goes out, waiting a moment at most: this runs when the game ends.
        if (conn_ && !xmpp_conn_is_disconnected(conn_)) {
            // Makes onConnection ignore the closing event, so nothing is reported to the listener
            // from here. The loop runs at most 30 rounds of about 10 ms.
            quitting_ = true;
            xmpp_disconnect(conn_);
            for (int i = 0; i < 30 && conn_ && !xmpp_conn_is_disconnected(conn_); ++i)
                xmpp_run_once(ctx_, 10);
        }
        // The connection belongs to the context and has to be released before it.
        releaseConnection();
        if (ctx_) xmpp_ctx_free(ctx_);
    }

    bool connect(const std::string& appId, const std::string& appVersion,
                 const ChatAuth& auth) override {
        // A call during an attempt or a live connection changes nothing and keeps the first call's
        // name. True means only that connecting is under way; the outcome arrives as events.
        if (state_ == ChatState::Connecting || state_ == ChatState::Authenticating ||
            state_ == ChatState::Connected)
            return true;
        if (config_.host.empty() || config_.port <= 0 || config_.domain.empty()) {
            note("the chat server's address is not set");
            ended();
            return false;
        }
        nick_ = auth.userId;
        resource_ = appId + "-" + appVersion;
        setState(ChatState::Connecting);
        if (isAddress(config_.host)) return open(config_.host);
        // A name is looked up on a thread of its own; service() picks the answer up.
        auto r = std::make_shared<Resolution>();
        resolving_ = r;
        // The thread captures the shared result and a copy of the host but not the client, so it
        // may finish after a disconnect or after the client is destroyed. getaddrinfo can block
        // for seconds, which would otherwise hold up a frame.
        std::thread([r, host = config_.host] {
            addrinfo hints{};
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
            std::string address, error;
            if (rc != 0 || !found) {
                error = gai_strerror(rc);
            } else {
                char buf[INET6_ADDRSTRLEN] = {};
                // Only the first address found is used; later ones are not tried if connecting to
                // it fails.
                const void* a =
                    found->ai_family == AF_INET6
                        ? static_cast<const void*>(
                              &reinterpret_cast<sockaddr_in6*>(found->ai_addr)->sin6_addr)
                        : static_cast<const void*>(
                              &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr);
                if (inet_ntop(found->ai_family, a, buf, sizeof buf)) address = buf;
                freeaddrinfo(found);
            }
            std::lock_guard lock(r->m);
            r->address = address;
            // A lookup that succeeded but gave no printable address still needs a reason to
            // report.
            r->error = address.empty() && error.empty() ? "no address" : error;
            r->done = true;
        }).detach();
        return true;
    }

    void subscribe(const std::vector<std::string>& channels, int history) override {
        for (const std::string& channel : channels) {
            Room& room = rooms_[channel];
            if (room.jid.empty()) room.jid = roomAddress(channel);
            // On a room already wanted, the new history length takes effect only at its next join.
            room.history = history;
            if (room.wanted) continue;  // already joined or on its way
            room.wanted = true;
            room.attempts = 0;
            // Before the connection is up the wish is just recorded, and onConnection joins the
            // wanted rooms later.
            if (state_ == ChatState::Connected) join(room);
        }
    }

    void setOnlineStatus(ChatStatus status) override {
        online_ = status == ChatStatus::Online;
        if (state_ == ChatState::Connected) sendPresence();
    }

    void publishMessage(const std::string& channel, const std::string& message) override {
        if (state_ != ChatState::Connected) {
            note("not connected; the message to " + channel + " is not sent");
            return;
        }
        // The message is not added to `kept` here: a room sends each message back to its author as
        // well, so it arrives through onMessage.
        sendMessage(roomAddress(channel), "groupchat", message);
    }

    void sendPrivateMessage(const std::string& user, const std::string& message) override {
        if (state_ != ChatState::Connected) {
            note("not connected; the private message is not sent");
            // Even an immediate refusal is queued, so the listener is not called back while the
            // caller is still inside this method.
            later([this, user] { listener_.privateMessageRefused(user, "not connected"); });
            return;
        }
        if (user.empty()) {
            note("a private message needs a recipient");
            later([this, user] { listener_.privateMessageRefused(user, "no recipient"); });
            return;
        }
        // The id comes back on a refusal, which names the recipient that way.
        privateTo_[++privateCount_] = user;
        while (privateTo_.size() > kPendingPrivates) privateTo_.erase(privateTo_.begin());
        // The recipient is addressed as an occupant of the configured room. onMessage rebuilds
        // this same address to check a refusal, so the two must stay alike. Numbers start at 1,
        // and the map is ordered by them, so trimming from its front forgets the oldest.
        sendMessage(config_.room + "/" + xmlSafe(user), "chat", message,
                    "pm" + std::to_string(privateCount_));
    }

    bool clearMessages(const std::string& channel) override {
        auto it = rooms_.find(channel);
        if (it == rooms_.end() || !it->second.joined) return false;
        it->second.kept.clear();
        return true;
    }

    std::vector<std::pair<std::string, std::string>> keptMessages(
        const std::string& channel) const override {
        auto it = rooms_.find(channel);
        if (it == rooms_.end()) return {};
        return {it->second.kept.begin(), it->second.kept.end()};
    }

    void service() override {
        // The local copy keeps the result and its mutex alive after resolving_ is reset below.
        if (auto r = resolving_) {
            std::unique_lock lock(r->m);
            if (r->done) {
                const std::string address = r->address, error = r->error;
                lock.unlock();
                // Cleared before acting on the answer, so the same lookup is not handled again at
                // the next call.
                resolving_.reset();
                if (address.empty()) {
                    note("cannot find the chat server " + config_.host + ": " + error);
                    ended();
                } else {
                    open(address);
                }
            }
        }
        if (conn_) {
            const auto until = std::chrono::steady_clock::now() + kServiceBudget;
            for (int i = 0; i < kReadsPerService && conn_; ++i) {
                // A zero timeout makes each read return at once. The clock is checked after the
                // read, so at least one happens per call, and a slow one can overrun the budget.
                xmpp_run_once(ctx_, 0);
                if (closed_ || std::chrono::steady_clock::now() >= until) break;
            }
        }
        // onConnection only sets this flag, because it runs inside xmpp_run_once, which is still
        // using the connection. Releasing comes before deliver(), so a listener that reconnects at
        // once starts from a clean slate.
        if (closed_) {
            closed_ = false;
            releaseConnection();
        }
        deliver();
    }

    void disconnect(ChatDisconnectCause) override {
        // Dropping the pointer abandons a lookup in progress; its late answer goes to an object
        // nobody reads.
        resolving_.reset();
        if (conn_ && !xmpp_conn_is_disconnected(conn_)) {
            setState(ChatState::Disconnecting);
            // This only starts the close. The Disconnected state follows when onConnection sees
            // the end, so service() must go on being called.
            xmpp_disconnect(conn_);
        } else if (state_ == ChatState::Connecting) {
            // No connection exists yet during a lookup, so no closing event would ever come and
            // the end is reported directly.
            ended();
        }
    }

    ChatState state() const override { return state_; }

private:
    // One channel's room. `wanted` holds from subscribe until the room is left, refused or the
    // connection ends; `joined` starts only when the server confirms our own presence. `nick` is
    // our name in this room and may differ from nick_, and `occupants` lists the others, without
    // us.
    struct Room {
        std::string jid, nick;
        int history = 0, attempts = 0;
        bool wanted = false, joined = false;
        std::set<std::string> occupants;
        std::deque<std::pair<std::string, std::string>> kept;
    };
    // A run of messages in one channel; senders[i] wrote messages[i], so both vectors grow
    // together.
    struct Batch {
        std::string channel;
        std::vector<std::string> senders, messages;
    };
    using Event = std::variant<Batch, std::function<void()>>;

    std::string roomAddress(const std::string& channel) const {
        if (channel == generalName_) return config_.room;
        return channel + "@" + roomService_;
    }

    Room* roomAt(const std::string& bare, std::string* channel = nullptr) {
        for (auto& [name, room] : rooms_)
            if (room.jid == bare) {
                if (channel) *channel = name;
                return &room;
            }
        return nullptr;
    }

    void note(const std::string& line) {
        if (log_) log_->write("chat: " + line);
    }

    void later(std::function<void()> f) { events_.emplace_back(std::move(f)); }

    void setState(ChatState s) {
        // Setting the current state again queues nothing, so the listener sees changes only.
        if (state_ == s) return;
        state_ = s;
        later([this, s] { listener_.chatStateChanged(s); });
    }

    bool open(const std::string& address) {
        // An attempt that failed to start leaves its connection in place, and it is released here
        // or in the destructor.
        releaseConnection();
        conn_ = xmpp_conn_new(ctx_);
        if (!conn_) {
            ended();
            return false;
        }
        // Plain text only where it never leaves the machine.
        long flags =
            isLoopback(address) ? XMPP_CONN_FLAG_DISABLE_TLS : XMPP_CONN_FLAG_MANDATORY_TLS;
        xmpp_conn_set_flags(conn_, flags);
        // A JID without a local part signs in anonymously.
        xmpp_conn_set_jid(conn_, (config_.domain + "/" + resource_).c_str());
        // Handlers are added before connecting so that no early stanza is missed. They return 1 to
        // stay registered; a 0 would make libstrophe remove them after one stanza.
        xmpp_handler_add(conn_, &XmppChatClient::onPresence, nullptr, "presence", nullptr, this);
        xmpp_handler_add(conn_, &XmppChatClient::onMessage, nullptr, "message", nullptr, this);
        // The address itself is given, so libstrophe looks nothing up.
        if (xmpp_connect_client(conn_, address.c_str(), static_cast<unsigned short>(config_.port),
                                &XmppChatClient::onConnection, this) != XMPP_EOK) {
            note("cannot connect to " + address + ":" + std::to_string(config_.port));
            ended();
            return false;
        }
        setState(ChatState::Authenticating);
        return true;
    }

    void releaseConnection() {
        if (!conn_) return;
        xmpp_conn_release(conn_);
        conn_ = nullptr;
    }

    // The connection is over, or never came: rooms are left and the listener is told.
    void ended() {
        for (auto& [name, room] : rooms_) {
            // `wanted` is cleared too, so after a reconnect the channels must be subscribed again.
            room.wanted = room.joined = false;
            room.occupants.clear();
            room.kept.clear();
        }
        setState(ChatState::Disconnected);
        later([this] { listener_.disconnected(); });
    }

    void sendPresence() {
        xmpp_stanza_t* p = xmpp_presence_new(ctx_);
        xmpp_send(conn_, p);
        xmpp_stanza_release(p);
    }

    void join(Room& room) {
        // A first attempt uses the player's own name. On a retry joinRefused has already put a
        // numbered one in room.nick, which must not be overwritten.
        if (room.nick.empty() || room.attempts == 0) room.nick = nick_;
        // An empty name is no nickname; it gets the number a taken one would.
        if (room.nick.empty()) room.nick = numbered();
        xmpp_stanza_t* p = xmpp_presence_new(ctx_);
        xmpp_stanza_set_to(p, (room.jid + "/" + xmlSafe(room.nick)).c_str());
        xmpp_stanza_t* x = xmpp_stanza_new(ctx_);
        xmpp_stanza_set_name(x, "x");
        xmpp_stanza_set_ns(x, kMucNs);
        xmpp_stanza_t* h = xmpp_stanza_new(ctx_);
        xmpp_stanza_set_name(h, "history");
        xmpp_stanza_set_attribute(h, "maxstanzas", std::to_string(room.history).c_str());
        // The 0 hands the child over instead of cloning it, so releasing the presence at the end
        // frees the whole tree.
        xmpp_stanza_add_child_ex(x, h, 0);
        xmpp_stanza_add_child_ex(p, x, 0);
        xmpp_send(conn_, p);
        xmpp_stanza_release(p);
    }

    std::string numbered() {
        // The number is added to nick_ and not to the last attempt, so retries do not pile up
        // digits: "Ann" may become "Ann57" and then "Ann804".
        return nick_ + std::to_string(std::uniform_int_distribution<int>(10, 999)(random_));
    }

    void sendMessage(const std::string& to, const char* type, const std::string& body,
                     const std::string& id = {}) {
        xmpp_stanza_t* m =
            xmpp_message_new(ctx_, type, to.c_str(), id.empty() ? nullptr : id.c_str());
        // The body is cleaned here for public and private messages alike.
        xmpp_message_set_body(m, xmlSafe(body).c_str());
        xmpp_send(conn_, m);
        xmpp_stanza_release(m);
    }

    void queueMessage(const std::string& channel, const std::string& sender,
                      const std::string& body) {
        if (!events_.empty())
            if (auto* b = std::get_if<Batch>(&events_.back()); b && b->channel == channel) {
                // Only the newest event can take the message, which keeps the order across
                // channels. Messages for A, A, B, A become three batches, the first holding two.
                b->senders.push_back(sender);
                b->messages.push_back(body);
                return;
            }
        events_.emplace_back(Batch{channel, {sender}, {body}});
    }

    void deliver() {
        // Listeners may call back in; what they cause is delivered at the next service.
        auto due = std::move(events_);
        // A moved-from vector has no guaranteed content, so it is emptied explicitly before
        // listeners can add to it.
        events_.clear();
        for (auto& e : due) {
            if (auto* b = std::get_if<Batch>(&e))
                listener_.messagesReceived(b->channel, b->senders, b->messages);
            else
                std::get<std::function<void()>>(e)();
        }
    }

    static void onLog(void* self, xmpp_log_level_t level, const char* area, const char* msg) {
        // Its warnings are about its own bookkeeping; failures reach the log as our own notes.
        if (level < XMPP_LEVEL_ERROR) return;
        static_cast<XmppChatClient*>(self)->note(text(area) + ": " + text(msg));
    }

    static void onConnection(xmpp_conn_t*, xmpp_conn_event_t event, int error,
                             xmpp_stream_error_t* streamError, void* userdata) {
        auto* self = static_cast<XmppChatClient*>(userdata);
        if (event == XMPP_CONN_CONNECT) {
            self->setState(ChatState::Connected);
            // Our own presence goes out before the room joins, and these are sent before the
            // listener hears of the connection at the next delivery.
            if (self->online_) self->sendPresence();
            for (auto& [name, room] : self->rooms_)
                if (room.wanted && !room.joined) self->join(room);
            self->later([self] { self->listener_.connected(); });
            return;
        }
        // This event reports a raw stream without sign-in and is no end of the connection; what
        // remains below is treated as one.
        if (event == XMPP_CONN_RAW_CONNECT) return;
        if (self->quitting_) return;
        std::string why = error ? std::strerror(error) : "closed";
        if (streamError && streamError->text) why += std::string(" (") + streamError->text + ")";
        self->note("connection ended: " + why);
        // Released after the read loop, never inside libstrophe's own call.
        self->closed_ = true;
        self->ended();
    }

    static int onPresence(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata) {
        auto* self = static_cast<XmppChatClient*>(userdata);
        const std::string from = text(xmpp_stanza_get_from(stanza));
        const auto slash = from.find('/');
        std::string channel;
        // Room presence comes from "room/nick". Presence from an address that is no known room, or
        // without a nick, is ignored.
        Room* room = self->roomAt(from.substr(0, slash), &channel);
        if (!room || slash == std::string::npos) return 1;
        const std::string nick = from.substr(slash + 1);
        const std::string type = text(xmpp_stanza_get_type(stanza));
        if (type == "error") {
            self->joinRefused(*room, channel, stanza);
            return 1;
        }
        // Status code 110 is how a room marks the presence that is about the receiver itself.
        bool self110 = false;
        if (xmpp_stanza_t* x = xmpp_stanza_get_child_by_name_and_ns(stanza, "x", kMucUserNs))
            for (xmpp_stanza_t* c = xmpp_stanza_get_children(x); c; c = xmpp_stanza_get_next(c))
                if (text(xmpp_stanza_get_name(c)) == "status" &&
                    text(xmpp_stanza_get_attribute(c, "code")) == "110")
                    self110 = true;
        if (type == "unavailable") {
            if (self110) {
                // We have left or been removed. Clearing `wanted` lets a later subscribe join
                // again; the kept messages stay.
                room->joined = room->wanted = false;
                room->occupants.clear();
                self->later([self, channel] { self->listener_.unsubscribed({channel}); });
            } else if (room->occupants.erase(nick)) {
                self->later(
                    [self, channel, nick] { self->listener_.userUnsubscribed(channel, nick); });
            }
            return 1;
        }
        if (self110) {
            // The server's word on our name is final, since a room may assign another one than was
            // asked for.
            room->nick = nick;
            // Later presences of our own, such as a status change, must not announce the
            // subscription again.
            if (!room->joined) {
                room->joined = true;
                self->later([self, channel] { self->listener_.subscribed({channel}, {true}); });
            }
        } else if (room->occupants.insert(nick).second) {
            self->later([self, channel, nick] { self->listener_.userSubscribed(channel, nick); });
        }
        return 1;
    }

    // The number of a private message's id "pmN"; 0, which none has, for any other id.
    static unsigned long privateNumber(const std::string& id) {
        unsigned long n = 0;
        if (!id.starts_with("pm")) return 0;
        const auto [end, ec] = std::from_chars(id.data() + 2, id.data() + id.size(), n);
        // The whole rest must be a number: "pm12" gives 12, while "pm12x" and "pm" give 0.
        return ec == std::errc() && end == id.data() + id.size() ? n : 0;
    }

    // The defined condition of an error stanza ("item-not-found", ...).
    static std::string errorCondition(xmpp_stanza_t* stanza) {
        // The fallback when the stanza names no condition. The loop skips the optional "text"
        // element, which holds wording for people and shares the conditions' namespace.
        std::string condition = "refused";
        if (xmpp_stanza_t* e = xmpp_stanza_get_child_by_name(stanza, "error"))
            for (xmpp_stanza_t* c = xmpp_stanza_get_children(e); c; c = xmpp_stanza_get_next(c))
                if (text(xmpp_stanza_get_ns(c)) == kStanzaErrorNs &&
                    text(xmpp_stanza_get_name(c)) != "text")
                    condition = text(xmpp_stanza_get_name(c));
        return condition;
    }

    void joinRefused(Room& room, const std::string& channel, xmpp_stanza_t* stanza) {
        const std::string condition = errorCondition(stanza);
        // Once inside, an error answers a later presence and does not end the membership.
        if (room.joined) {
            note("the room " + channel + " refused a change: " + condition);
            return;
        }
        // The room allows one occupant per nickname: a taken one gets a short number.
        if (condition == "conflict" && ++room.attempts < kNickAttempts) {
            // The first try uses the plain name, and the counter allows four numbered ones after
            // it. The fifth conflict makes attempts 5 and falls through to giving up.
            room.nick = numbered();
            join(room);
            return;
        }
        note("cannot join " + channel + ": " + condition);
        room.wanted = false;
        // With no channel left the connection has no use; ending it tells the game, whose
        // chat tab would otherwise wait for a join that never comes.
        for (const auto& [name, r] : rooms_)
            if (r.wanted || r.joined) return;
        // The Disconnected state follows through onConnection, as with a disconnect the game asks
        // for.
        setState(ChatState::Disconnecting);
        xmpp_disconnect(conn_);
    }

    static int onMessage(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata) {
        auto* self = static_cast<XmppChatClient*>(userdata);
        const std::string type = text(xmpp_stanza_get_type(stanza));
        const std::string from = text(xmpp_stanza_get_from(stanza));
        const auto slash = from.find('/');
        if (type == "error") {
            const std::string condition = errorCondition(stanza);
            self->note("a message to " + from + " was refused: " + condition);
            auto pm = self->privateTo_.find(privateNumber(text(xmpp_stanza_get_id(stanza))));
            // Only the recipient's own address answers for a private message sent to it.
            if (pm != self->privateTo_.end() &&
                from == self->config_.room + "/" + xmlSafe(pm->second)) {
                // Copied before the erase, which destroys the entry. Erasing also means a repeated
                // refusal is not reported twice.
                const std::string user = pm->second;
                self->privateTo_.erase(pm);
                self->later([self, user, condition] {
                    self->listener_.privateMessageRefused(user, condition);
                });
            }
            return 1;
        }
        if (slash == std::string::npos) return 1;  // the room's own notices
        std::string channel;
        Room* room = self->roomAt(from.substr(0, slash), &channel);
        if (!room) return 1;
        xmpp_stanza_t* body = xmpp_stanza_get_child_by_name(stanza, "body");
        if (!body) return 1;  // the subject and other bodiless notices
        // libstrophe allocates this text, so it is copied and given back through the same context.
        char* raw = xmpp_stanza_get_text(body);
        const std::string message = text(raw);
        if (raw) xmpp_free(self->ctx_, raw);
        const std::string sender = from.substr(slash + 1);
        if (type == "groupchat") {
            // This includes our own messages and the history sent on joining.
            room->kept.emplace_back(sender, message);
            if (room->kept.size() > kKeptMessages) room->kept.pop_front();
            self->queueMessage(channel, sender, message);
        } else {
            // The private channel is named after both sides, as in "Bob:Ann" when Bob writes to us
            // as Ann.
            const std::string privateChannel = sender + ":" + room->nick;
            self->later([self, sender, message, privateChannel] {
                self->listener_.privateMessageReceived(sender, message, privateChannel);
            });
        }
        return 1;
    }

    XmppChatConfig config_;
    DebugLog* log_;
    // Held by reference, so the listener must outlive the client.
    ChatListener& listener_;
    std::mt19937 random_;
    xmpp_log_t logger_{};
    xmpp_ctx_t* ctx_ = nullptr;
    xmpp_conn_t* conn_ = nullptr;
    // Null unless a lookup is pending.
    std::shared_ptr<Resolution> resolving_;
    ChatState state_ = ChatState::Uninitialized;
    std::string nick_, resource_, roomService_, generalName_;
    bool online_ = false;
    bool closed_ = false;
    bool quitting_ = false;
    std::map<std::string, Room> rooms_;
    // Events in the order they happened. Queued functions capture `this`, which holds because the
    // queue is destroyed with the client.
    std::vector<Event> events_;
    // Private messages sent, by stanza id, until a refusal names one; the oldest are forgotten.
    std::map<unsigned long, std::string> privateTo_;
    unsigned long privateCount_ = 0;
};

}  // namespace

XmppChatService::XmppChatService(XmppChatConfig config, DebugLog* log)
    : config_(std::move(config)), log_(log) {}

std::unique_ptr<ChatClient> XmppChatService::makeClient(ChatListener& listener) {
    // Each client copies the configuration but shares the log pointer, which may be null and
    // otherwise must outlive the client.
    return std::make_unique<XmppChatClient>(config_, log_, listener);
}

}  // namespace caseroll
