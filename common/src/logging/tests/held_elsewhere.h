// Whether a mutex is held, asked from another thread: a thread that holds a std::mutex must not
// try to lock it again (undefined behaviour), so a test cannot ask from the holding thread.
#pragma once

#include <future>
#include <mutex>

namespace logging::testing {

inline bool heldElsewhere(std::mutex& mutex) {
    return std::async(std::launch::async,
                      [&mutex] {
                          if (!mutex.try_lock()) {
                              return true;
                          }
                          mutex.unlock();
                          return false;
                      })
        .get();
}

} // namespace logging::testing
