// The updater's log statements: a breadcrumb (category "update", type "default") or an event,
// each adopting a statement at the same level. They name the source unit and line where they
// stand, so every line of the log points at the statement that wrote it.
#pragma once

#include "logging/log_message.h"
#include "logging/log_stream.h"

inline constexpr logging::LogCategory updateCategory = 14; // "update"

#define UPDATE_LOG(level)                                                                          \
    logging::makeBreadcrumbLogMessage(level, __FILE__, sizeof __FILE__ - 1, __LINE__,              \
                                      updateCategory, "default")                                   \
        .adopt(logging::makeLogStream(level, __FILE__, sizeof __FILE__ - 1, __LINE__))

#define UPDATE_EVENT(level)                                                                        \
    logging::makeEventLogMessage(level, __FILE__, sizeof __FILE__ - 1, __LINE__)                   \
        .adopt(logging::makeLogStream(level, __FILE__, sizeof __FILE__ - 1, __LINE__))
