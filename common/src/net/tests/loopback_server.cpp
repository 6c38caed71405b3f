#include "loopback_server.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace ostrel::net::testing {

LoopbackServer::LoopbackServer() {
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    char python[] = LOOPBACK_SERVER_PYTHON;
    char script[] = LOOPBACK_SERVER_SCRIPT;
    char* argv[] = {python, script, nullptr};
    const int spawned = posix_spawn(&pid, python, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        pid = -1;
        close(out[0]);
        ADD_FAILURE() << "cannot start " << python << ": " << spawned;
        return;
    }
    // The first line is the port; give the interpreter ten seconds to get there.
    std::string line;
    pollfd readable{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&readable, 1, 10000) == 1) {
        char buffer[64];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    port = std::atoi(line.c_str());
    if (port <= 0) {
        port = 0;
        ADD_FAILURE() << "the loopback server gave no port: \"" << line << "\"";
    }
}

LoopbackServer::~LoopbackServer() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status;
        waitpid(pid, &status, 0);
    }
}

std::string LoopbackServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace ostrel::net::testing
