#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/net/http.hpp"

namespace caseroll {

// Requests under way, each with what to do once its answer is there; a service steps them
// once a frame.
class PendingRequests {
public:
    using Answer = std::function<void(const HttpRequest&)>;

    void add(std::shared_ptr<HttpRequest> request, Answer answer) {
        pending_.push_back({std::move(request), std::move(answer)});
    }

    // Runs the answers of the requests that are done. An answer may send new requests; those
    // wait for the next step.
    void step() {
        std::vector<Pending> finished;
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->request->done) {
                finished.push_back(std::move(*it));
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& p : finished) p.answer(*p.request);
    }

private:
    struct Pending {
        std::shared_ptr<HttpRequest> request;
        Answer answer;
    };
    std::vector<Pending> pending_;
};

}  // namespace caseroll
