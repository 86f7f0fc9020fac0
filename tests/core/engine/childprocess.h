#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kiv::test {

// How a piece of code ended when run in a child process: its exit code, or the signal that
// killed it. Used where a fault would end the process (a signal, an abort on a failed
// allocation) or where limits must not leak into the other tests.
struct ChildEnd {
    int exitCode = -1;
    int signal = 0;
    bool exitedWith(int code) const { return signal == 0 && exitCode == code; }
};

inline ChildEnd runInChild(const std::function<int()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60); // a hang ends as a signal instead of stalling the whole test run
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ChildEnd end;
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

// Limits the child's address space to what it uses now plus `extra` bytes. Does nothing under
// AddressSanitizer, whose shadow memory needs terabytes of address space; returns false then.
inline bool limitAddressSpace(unsigned long long extra)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)extra;
    return false;
#else
    unsigned long long pages = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE)) + extra;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

constexpr bool kUnderAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

} // namespace kiv::test
