#include <gtest/gtest.h>

#include <memory>

#include "platform/runtime/routine.hpp"

namespace caseroll {
namespace {

struct Request {
    bool done = false;
};

// The request a routine waits on must outlive the wait: the routine reads its answer after.
Routine awaitAnswer(std::weak_ptr<Request>& seen, long& ownersAfter) {
    auto req = std::make_shared<Request>();
    seen = req;
    co_await waitDone(req);
    ownersAfter = req.use_count();
}

TEST(RoutineWait, WaitDoneResumesOnceDoneAndKeepsTheRequest) {
    std::weak_ptr<Request> seen;
    long ownersAfter = -1;
    Routine r = awaitAnswer(seen, ownersAfter);
    r.step();
    r.step();
    EXPECT_FALSE(r.done()) << "waits while the request is in flight";
    seen.lock()->done = true;
    r.step();
    EXPECT_TRUE(r.done());
    EXPECT_EQ(ownersAfter, 1);
}

}  // namespace
}  // namespace caseroll
