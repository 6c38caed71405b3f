// The updater's log statements: a breadcrumb (category "update", type "default") or an event,
// each adopting a statement at the same level. They name the updater's source unit, whose full
// build path the build passes, so the lines of the swap and of the entry point print alike.
#pragma once

#include "logging/log_message.h"
#include "logging/log_stream.h"

inline constexpr char updaterSourceUnit[] = TOLLWICK_UPDATER_SOURCE_UNIT;
inline constexpr logging::LogCategory updateCategory = 14; // "update"

#define UPDATE_LOG(level)                                                                          \
    logging::makeBreadcrumbLogMessage(level, updaterSourceUnit, sizeof updaterSourceUnit - 1,      \
                                      __LINE__, updateCategory, "default")                         \
        .adopt(logging::makeLogStream(level, updaterSourceUnit, sizeof updaterSourceUnit - 1,      \
                                      __LINE__))

#define UPDATE_EVENT(level)                                                                        \
    logging::makeEventLogMessage(level, updaterSourceUnit, sizeof updaterSourceUnit - 1, __LINE__) \
        .adopt(logging::makeLogStream(level, updaterSourceUnit, sizeof updaterSourceUnit - 1,      \
                                      __LINE__))
