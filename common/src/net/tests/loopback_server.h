// The test's own HTTP server (loopback_server.py) on 127.0.0.1: started with a free port by the
// constructor, ended by the destructor, so every test that makes one also ends it.
#pragma once

#include <sys/types.h>

#include <string>

namespace ostrel::net::testing {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(const std::string& path) const;
    bool running() const { return port != 0; }

private:
    pid_t pid = -1;
    int port = 0;
};

} // namespace ostrel::net::testing
