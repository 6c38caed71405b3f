// A test fixture that installs a sink keeping every line, and puts the buffering sink back after.
// While sinkFails is set the sink throws SinkFailure instead of keeping the line.
#pragma once

#include "logging/log_system.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace logging::testing {

struct SinkFailure : std::runtime_error {
    SinkFailure() : std::runtime_error("sink failed") {}
};

class CapturingSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        logSystem->setSink([this](std::string_view line) {
            if (sinkFails) {
                throw SinkFailure();
            }
            lines.emplace_back(line);
        });
    }
    void TearDown() override { logSystem->setSink(bufferLogLine); }

    std::vector<std::string> lines;
    bool sinkFails = false;
};

} // namespace logging::testing
