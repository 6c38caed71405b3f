// What a statement does when something fails as it ends: a failing sink reaches the statement's
// caller unless another exception is in flight, and a failing client never reaches it and never
// costs the line.
#include "logging/log_message.h"

#include "held_elsewhere.h"
#include "recording_sentry_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logging {
namespace {

using testing::RecordedCall;

#define SOURCE "C:\\build\\src\\Unit.cpp"
constexpr size_t sourceLength = sizeof SOURCE - 1;

// Thrown by a statement's own piece or by the code around a statement.
struct Unwinding {};

using Piece = std::string (*)();
std::string text() {
    return "text";
}
std::string throwingPiece() {
    throw Unwinding();
}

void plainStatement(Piece piece) {
    // The left operand of << is evaluated first, so the stream already exists when piece throws.
    // Its destructor then runs during unwinding, which is the case several tests need.
    makeLogStream(Info, SOURCE, sourceLength, 12) << piece();
}
void breadcrumbStatement(Piece piece) {
    // The message adopts a stream, so one statement both writes a line and feeds the client. Both
    // objects are temporaries that end with this full expression.
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 14, "default")
            .adopt(makeLogStream(Info, SOURCE, sourceLength, 12))
        << piece();
}
void eventStatement(Piece piece) {
    makeEventLogMessage(Error, SOURCE, sourceLength, 12)
            .adopt(makeLogStream(Error, SOURCE, sourceLength, 12))
        << piece();
}
// Without an adopted stream the client is fed but no line is written.
void breadcrumbOnly(Piece piece) {
    makeBreadcrumbLogMessage(Info, SOURCE, sourceLength, 12, 14, "default") << piece();
}
void eventOnly(Piece piece) {
    makeEventLogMessage(Error, SOURCE, sourceLength, 12) << piece();
}

// The three kinds of statement that write a line.
struct Statement {
    const char* name;
    void (*write)(Piece piece);
    // Tells the tests whether the client must have been called once the statement has ended.
    bool feedsClient;
};

const Statement statements[] = {
    {"plain statement", plainStatement, false},
    {"breadcrumb message", breadcrumbStatement, true},
    {"event message", eventStatement, true},
};

// Writes a statement from its destructor, as a clean-up guard would.
struct LogsWhenDestroyed {
    const Statement& statement;
    // A destructor is noexcept by default, so a sink failure leaving the statement here would end
    // the program. The exception in flight is also older than the statement:
    // std::uncaught_exceptions() is already 1 when it begins.
    ~LogsWhenDestroyed() { statement.write(text); }
};

class StatementFailureTest : public testing::RecordingClientTest {};

TEST_F(StatementFailureTest, AFailingSinkThrowsToTheCallerAfterTheClientHeardOfIt) {
    install();
    for (const Statement& statement : statements) {
        SCOPED_TRACE(statement.name);
        calls().clear();
        lines.clear();
        sinkFails = true;
        EXPECT_THROW(statement.write(text), testing::SinkFailure);
        // Checked after the throw: the sink's failure must not keep a breadcrumb or event from the
        // client.
        EXPECT_EQ(!calls().empty(), statement.feedsClient);
        // The dispatcher let go of its lock: the next line gets through.
        sinkFails = false;
        statement.write(text);
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST_F(StatementFailureTest, AStatementEndedByAnotherExceptionDropsALineTheSinkRefuses) {
    sinkFails = true;
    for (const Statement& statement : statements) {
        SCOPED_TRACE(statement.name);
        // Unwinding must arrive, not SinkFailure. A second exception leaving a destructor during
        // unwinding would call std::terminate.
        EXPECT_THROW(statement.write(throwingPiece), Unwinding);
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(StatementFailureTest, AStatementInADestructorDuringUnwindingWritesOrDropsItsLine) {
    for (const bool failing : {false, true}) {
        for (const Statement& statement : statements) {
            SCOPED_TRACE(std::string(statement.name) + (failing ? ", sink fails" : ""));
            lines.clear();
            sinkFails = failing;
            // The throw destroys guard, whose statement then runs in the middle of unwinding. With
            // a working sink its line must still be written, so an exception in flight alone is no
            // reason to drop it.
            EXPECT_THROW(
                {
                    LogsWhenDestroyed guard{statement};
                    throw Unwinding();
                },
                Unwinding);
            EXPECT_EQ(lines.size(), failing ? 0u : 1u);
        }
    }
}

TEST_F(StatementFailureTest, AFailingClientCostsOnlyItsBreadcrumbOrEvent) {
    struct Row {
        const char* name;
        RecordedCall::Kind failing;
        void (*write)(Piece piece);
        std::vector<RecordedCall::Kind> calls;
        size_t lines;
    };
    using enum RecordedCall::Kind;
    // The expected calls show where each kind stops. A failing scrub means AddBreadcrumb is never
    // reached, while an event goes to SendEvent with no scrub before it. The last column is 1
    // where a stream was adopted and 0 otherwise.
    const Row rows[] = {
        {"scrub of a breadcrumb", Scrub, breadcrumbStatement, {Scrub}, 1},
        {"breadcrumb", AddBreadcrumb, breadcrumbStatement, {Scrub, AddBreadcrumb}, 1},
        {"event", SendEvent, eventStatement, {SendEvent}, 1},
        {"breadcrumb without a stream", AddBreadcrumb, breadcrumbOnly, {Scrub, AddBreadcrumb}, 0},
        {"event only", SendEvent, eventOnly, {SendEvent}, 0},
    };
    install();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        calls().clear();
        lines.clear();
        // Replaced on each pass, and emptied by SetUp before the next test.
        failingCall() = row.failing;
        EXPECT_NO_THROW(row.write(text));
        std::vector<RecordedCall::Kind> kinds;
        for (const RecordedCall& call : calls()) {
            kinds.push_back(call.kind);
        }
        // Compares order as well as number, so a repeated attempt after the failure would show up
        // here.
        EXPECT_EQ(kinds, row.calls);
        EXPECT_EQ(lines.size(), row.lines);
        // The exception passed through code that may hold this mutex, and it must be free again or
        // the next statement would block.
        EXPECT_FALSE(testing::heldElsewhere(client.templateMutex));
    }
}

} // namespace
} // namespace logging
