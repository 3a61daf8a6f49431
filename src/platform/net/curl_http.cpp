/*
 * Runs HTTP requests through one libcurl multi handle without blocking. start() sets up a Transfer
 * for each request and hands the caller the HttpRequest it shares. Each step() lets curl move on;
 * curl then calls collect and collectHeader, which fill that request and stop it at a size limit.
 * When curl reports a transfer finished, step() settles the error text, marks the request done and
 * drops the Transfer. The caller's HttpRequest lives on after that.
 */
#include "platform/net/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace caseroll {

// Everything curl needs until one request ends. curl is given raw addresses of this object, its
// body and its error buffer, so it must stay at one place in memory while the easy handle exists.
struct CurlHttp::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;  // the request body; curl reads it in place
    std::shared_ptr<HttpRequest> request;
    RequestLimits limits;
    bool tooLarge = false;
    std::size_t headerBytes = 0;
    bool headersTooLarge = false;
    char curlError[CURL_ERROR_SIZE] = {};
    ~Transfer() {
        // The handle goes before the header list, because curl does not copy the list and the
        // handle still refers to it.
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

namespace {

// Far more than any answer of the game's server sends.
constexpr std::size_t kMaxHeaderBytes = 64 << 10;

// Takes a piece of the answer's body. The body never grows past maxBody, so the room left cannot
// wrap below zero. Returning fewer bytes than were offered is how a callback tells curl to abort.
std::size_t collect(char* data, std::size_t size, std::size_t n, void* user) {
    auto& t = *static_cast<CurlHttp::Transfer*>(user);
    std::string& body = t.request->body;
    // Stopping here also holds an answer that never said its length; curl ends the transfer.
    if (size * n > t.limits.maxBody - body.size()) {
        // curl reports the abort only as a write error, so the flag keeps the real reason for
        // failureText.
        t.tooLarge = true;
        return 0;
    }
    body.append(data, size * n);
    return size * n;
}

// Uses a larger unit only when it divides evenly: 8 << 20 gives "8 MB", 1536 stays "1536 bytes".
std::string bytesText(std::size_t n) {
    if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MB";
    if (n >= (1u << 10) && n % (1u << 10) == 0) return std::to_string(n >> 10) + " KB";
    return std::to_string(n) + " bytes";
}

// 30000 gives "30 s", while 1500 stays "1500 ms".
std::string secondsText(long ms) {
    if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

// Which limit ended the transfer, in words; curl's own text for every other failure.
std::string failureText(const CurlHttp::Transfer& t, CURLcode result) {
    const RequestLimits& l = t.limits;
    // The flags come before the result code, since a transfer stopped by a callback ends with a
    // general write error.
    if (t.headersTooLarge)
        return "the answer's headers were larger than " + bytesText(kMaxHeaderBytes);
    // Two routes lead here: collect stopped the body midway, or curl refused the length announced
    // up front.
    if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        return "the answer was larger than " + bytesText(l.maxBody);
    if (result == CURLE_OPERATION_TIMEDOUT) {
        // curl uses the same code for a stalled answer and for the overall timeout; only the start
        // of its message, 18 characters, tells them apart.
        if (std::strncmp(t.curlError, "Operation too slow", 18) == 0)
            return "the answer stalled: under " + std::to_string(l.lowSpeedBytes) +
                   " bytes a second for " + std::to_string(l.lowSpeedSeconds) + " s";
        return "no answer within " + secondsText(l.timeoutMs);
    }
    return curl_easy_strerror(result);
}

// curl calls this with one complete header line at a time. The size counts every line, but only
// lines with a colon are stored, so a status line such as "HTTP/1.1 200 OK" is left out.
// "Content-Type: text/html\r\n" becomes the pair "Content-Type" and "text/html".
std::size_t collectHeader(char* data, std::size_t size, std::size_t n, void* user) {
    auto& t = *static_cast<CurlHttp::Transfer*>(user);
    t.headerBytes += size * n;
    if (t.headerBytes > kMaxHeaderBytes) {
        t.headersTooLarge = true;
        return 0;
    }
    std::string_view line(data, size * n);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
            value.remove_suffix(1);
        t.request->headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    }
    return size * n;
}

}  // namespace

Result<std::unique_ptr<CurlHttp>> CurlHttp::create() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return Error{"libcurl did not start"};
    // Made before the multi handle, so that if that fails the destructor still balances
    // curl_global_init; it copes with a null multi_.
    std::unique_ptr<CurlHttp> http(new CurlHttp());
    http->multi_ = curl_multi_init();
    if (!http->multi_) return Error{"libcurl multi handle could not be made"};
    return http;
}

// The order matters: easy handles leave the multi handle, then are freed with their transfers,
// then the multi handle goes, and curl's global state last.
CurlHttp::~CurlHttp() {
    for (auto& t : transfers_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

std::shared_ptr<HttpRequest> CurlHttp::start(const std::string& url, const std::string* body,
                                             const Headers& headers, const RequestLimits& limits) {
    auto t = std::make_unique<Transfer>();
    t->request = std::make_shared<HttpRequest>();
    t->limits = limits;
    t->easy = curl_easy_init();
    // The request comes back already done and never enters transfers_, so a caller that waits on
    // done sees the failure like any other.
    if (!t->easy) {
        t->request->done = true;
        t->request->error = "could not start the request";
        return t->request;
    }
    curl_easy_setopt(t->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(t->easy, CURLOPT_HEADERDATA, t.get());
    // Keeps curl from using signals for its timeouts, which would affect the whole process.
    curl_easy_setopt(t->easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->curlError);
    curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
    curl_easy_setopt(t->easy, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(t->easy, CURLOPT_LOW_SPEED_TIME, limits.lowSpeedSeconds);
    // An answer that says its length up front is refused before any of it is read.
    curl_easy_setopt(t->easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBody));
    if (body) {
        // curl does not copy POSTFIELDS, and post() passes a local string, so the transfer keeps
        // its own copy until the request ends.
        t->body = *body;
        curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDS, t->body.data());
        curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->body.size()));
    }
    for (const auto& [k, v] : headers)
        t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
    if (t->headers) curl_easy_setopt(t->easy, CURLOPT_HTTPHEADER, t->headers);
    // Lets step() get from a finished easy handle back to its Transfer.
    curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
    curl_multi_add_handle(static_cast<CURLM*>(multi_), t->easy);
    // Taken before the move below, which leaves t null.
    auto request = t->request;
    transfers_.push_back(std::move(t));
    return request;
}

std::shared_ptr<HttpRequest> CurlHttp::post(const std::string& url, const FormFields& fields,
                                            const Headers& headers, const RequestLimits& limits) {
    const std::string body = encodeForm(fields);
    return start(url, &body, headers, limits);
}

std::shared_ptr<HttpRequest> CurlHttp::postBody(const std::string& url, const std::string& body,
                                                const Headers& headers,
                                                const RequestLimits& limits) {
    return start(url, &body, headers, limits);
}

std::shared_ptr<HttpRequest> CurlHttp::get(const std::string& url, const Headers& headers,
                                           const RequestLimits& limits) {
    return start(url, nullptr, headers, limits);
}

void CurlHttp::step() {
    if (transfers_.empty()) return;
    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    // Does the work that is ready now and returns without waiting for the network.
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        HttpRequest& r = *t->request;
        // Stays 0 when the transfer failed before any status arrived.
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.status);
        if (msg->data.result != CURLE_OK) {
            r.error = failureText(*t, msg->data.result);
            // A part of a refused answer is of no use and may be large.
            std::string().swap(r.body);
        } else if (r.status >= 400) {
            // The body is kept here, unlike after a failed transfer, so the caller can still read
            // what the server said about the error.
            r.error = "HTTP " + std::to_string(r.status);
        }
        r.done = true;
        // Detached before the erase frees the handle. msg is not valid after this call, so its
        // result has to be read above.
        curl_multi_remove_handle(multi, t->easy);
        transfers_.erase(std::remove_if(transfers_.begin(), transfers_.end(),
                                        [t](const auto& p) { return p.get() == t; }),
                         transfers_.end());
    }
}

}  // namespace caseroll
