// The watch beside each SFTP operation: it ends the operation when cancelled or stalled, and
// sleeps otherwise (no server needed).
#include "remote/sftpwatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace runscope;
using namespace std::chrono_literals;

namespace {

// What the watch reported, once: stalled or cancelled.
struct Expiry {
    std::promise<bool> promise;
    std::future<bool> future = promise.get_future();
    std::function<void(bool)> callback()
    {
        return [this](bool stalled) { promise.set_value(stalled); };
    }
    // Far below the 30 s stall time of the cancel cases: only a cancel can end them this soon.
    bool within(std::chrono::seconds bound) { return future.wait_for(bound) == std::future_status::ready; }
};

} // namespace

TEST(SftpWatch, ACancelFromAnotherThreadEndsTheOperationAtOnce)
{
    CancelFlag cancel;
    Expiry expiry;
    SftpWatch watch(30s, cancel, expiry.callback());
    std::thread user([&] { cancel.set(); });
    user.join();
    ASSERT_TRUE(expiry.within(10s));
    EXPECT_FALSE(expiry.future.get()) << "a cancel is no stall";
}

TEST(SftpWatch, ACancelGivenBeforeTheOperationEndsItAsItStarts)
{
    CancelFlag cancel;
    cancel.set();
    Expiry expiry;
    SftpWatch watch(30s, cancel, expiry.callback());
    ASSERT_TRUE(expiry.within(10s));
    EXPECT_FALSE(expiry.future.get());
}

TEST(SftpWatch, NothingMovingForTheStallTimeEndsItAsStalled)
{
    CancelFlag cancel;
    Expiry expiry;
    SftpWatch watch(1s, cancel, expiry.callback());
    ASSERT_TRUE(expiry.within(30s));
    EXPECT_TRUE(expiry.future.get());
}

TEST(SftpWatch, AnOperationThatEndsFirstIsNeverEnded)
{
    CancelFlag cancel;
    Expiry expiry;
    {
        SftpWatch watch(30s, cancel, expiry.callback());
        watch.moved();
    } // the operation ended: the watch stops without waiting out its deadline
    cancel.set();
    EXPECT_FALSE(expiry.within(0s));
}
