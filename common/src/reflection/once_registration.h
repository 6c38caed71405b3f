// The guard of one once-only registration (of a type or of a record field). Each registration
// owns one, as a function-local static, so records can call their registrations again from every
// construction at the cost of a lock, a test and an unlock:
//
//     void registerStringType() {
//         static OnceRegistration once;
//         once.run([] { registerTypeOf<std::string>(*typeOfString(), KindRef()); });
//     }
#pragma once

#include <mutex>
#include <utility>

namespace reflection {

class OnceRegistration {
public:
    // Runs the body on the first call only. The flag is marked before the body runs, so a body
    // that throws is not tried again and leaves its part of the schema as it stopped.
    template <typename Body> void run(Body&& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_) {
            return;
        }
        done_ = true;
        std::forward<Body>(body)();
    }

private:
    // Guards done_ and is held while the body runs. A body takes the guards of other registrations
    // (a field's takes its record's and its member types', innermost first) but never its own;
    // no type registration runs a field registration, so the order has no cycle.
    std::mutex mutex_;
    bool done_ = false;
};

} // namespace reflection
