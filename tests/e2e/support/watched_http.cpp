/*
 * Passes requests on to the inner client while keeping two lists: sent grows for good, pending_
 * holds a request until step() finds it done. Progress happens only in step(), so inFlight() stays
 * up until the next step after a request is sent.
 */
#include "support/watched_http.hpp"

#include <algorithm>

namespace caseroll::test {

std::shared_ptr<HttpRequest> WatchedHttp::post(const std::string& url, const FormFields& fields,
                                               const Headers& headers,
                                               const RequestLimits& limits) {
    return track({"POST", url, fields}, inner_->post(url, fields, headers, limits));
}

std::shared_ptr<HttpRequest> WatchedHttp::get(const std::string& url, const Headers& headers,
                                              const RequestLimits& limits) {
    return track({"GET", url, {}}, inner_->get(url, headers, limits));
}

std::shared_ptr<HttpRequest> WatchedHttp::postBody(const std::string& url, const std::string& body,
                                                   const Headers& headers,
                                                   const RequestLimits& limits) {
    return track({"POST", url, {}}, inner_->postBody(url, body, headers, limits));
}

std::shared_ptr<HttpRequest> WatchedHttp::track(Sent s, std::shared_ptr<HttpRequest> r) {
    // Copy into the log first, since the next line moves s away.
    sent.push_back(s);
    pending_.emplace_back(std::move(s), r);
    return r;
}

void WatchedHttp::step() {
    inner_->step();
    // Running requests move to the front and both groups keep their sending order: A done, B
    // running, C done becomes B, A, C, and the hook gets A, then C. The hook must not send through
    // this client, as growing pending_ would invalidate the iterators.
    auto ended = std::stable_partition(pending_.begin(), pending_.end(),
                                       [](const auto& p) { return !p.second->done; });
    for (auto it = ended; it != pending_.end(); ++it)
        if (answer) answer(it->first, *it->second);
    pending_.erase(ended, pending_.end());
}

std::size_t WatchedHttp::sentTo(const std::string& path) const {
    return static_cast<std::size_t>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
        // The length check comes first because the unsigned subtraction would wrap for a URL
        // shorter than path.
        return s.url.size() >= path.size() &&
               s.url.compare(s.url.size() - path.size(), path.size(), path) == 0;
    }));
}

}  // namespace caseroll::test
