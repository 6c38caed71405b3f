// A test fixture that installs a sink keeping every line, and puts the buffering sink back after.
#pragma once

#include "logging/log_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace logging::testing {

class CapturingSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        logSystem->setSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override { logSystem->setSink(bufferLogLine); }

    std::vector<std::string> lines;
};

} // namespace logging::testing
