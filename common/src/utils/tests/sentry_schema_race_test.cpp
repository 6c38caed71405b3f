// Threads that race to make the first records of a process: every registration still runs once,
// and the field lists come out whole and in declaration order. A program of its own, so that the
// registrations have not run before the threads start.
#include "field_names.h"
#include "utils/sentry_schema.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sentry::details {
namespace {

TEST(SentrySchemaRaceTest, RacingFirstRecordsRegisterEachFieldOnce) {
    ASSERT_TRUE(structOfSentryMessage()->fields.empty());
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i) {
        threads.emplace_back([i, &go] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            // Each kind of record first on some threads, so the registrations interleave.
            for (int round = 0; round < 20; ++round) {
                switch ((i + round) % 3) {
                case 0: {
                    const SentryMessage event;
                    break;
                }
                case 1: {
                    SentryBreadCrumb crumb("info", round, "m", "c", "default");
                    crumb.setMessage("n");
                    break;
                }
                default: {
                    const PostResponseBody reply;
                    break;
                }
                }
            }
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    expectEveryRecordsFieldsInOrder();
    EXPECT_EQ(structOfSentryMessage()->keyIndex.size(), 10u);
    EXPECT_EQ(typeOfBreadcrumbMap()->kind, reflection::TypeKind::Map);
}

} // namespace
} // namespace sentry::details
