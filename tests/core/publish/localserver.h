#pragma once

// Starts one of the test servers of servers/ on 127.0.0.1 and stops it again.

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef KIV_TEST_SERVERS_DIR
#error "KIV_TEST_SERVERS_DIR names tests/core/publish/servers"
#endif

namespace kiv::test {

class LocalServer {
public:
    // script: "httpserver.py" or "ftpserver.py"; args follow it on the command line.
    LocalServer(const std::string &script, const std::vector<std::string> &args)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            throw std::runtime_error("pipe failed");
        const std::string path = serversFolder() + script;
        m_pid = ::fork();
        if (m_pid == 0) {
            // The server ends with the test, even when the test crashes.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<std::string> all{python(), "-u", path};
            all.insert(all.end(), args.begin(), args.end());
            std::vector<char *> argv;
            for (std::string &a : all)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        std::FILE *out = ::fdopen(fds[0], "r");
        char line[64] = {};
        if (!out || !std::fgets(line, sizeof line, out) || std::sscanf(line, "PORT %d", &m_port) != 1) {
            if (out)
                std::fclose(out);
            stop();
            throw std::runtime_error("the test server " + script + " did not start");
        }
        std::fclose(out);
    }
    ~LocalServer() { stop(); }
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    int port() const { return m_port; }
    std::string base() const { return "127.0.0.1:" + std::to_string(m_port); }

    // The scripts lie in servers/ beside this header; the build names that folder.
    static std::string serversFolder() { return std::string(KIV_TEST_SERVERS_DIR) + "/"; }

private:
    // Debian's interpreter carries the packaged FTP server library.
    static std::string python() { return ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace kiv::test
