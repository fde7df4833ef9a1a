// Starts a program and reports, for every "qiro-milestone NAME MS" line it writes on standard
// error, the time from just before the process was created to the moment the line arrived: the
// start-up as a person sees it, dynamic loading before main() included. See bench/README.md.
//
//   bench_launch TIMEOUT_MS -- PROGRAM [ARGUMENTS...]
//
// Prints "milestone NAME WALL_MS MAIN_MS" per milestone (MAIN_MS is what the program itself
// counted from main()), then "maxrss_kb N" (peak resident memory of the process) and "status N".
// Other lines of the program's standard error are passed on prefixed with "stderr: ".

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1.0e6;
}

void report(const std::string &line, double elapsedMs)
{
    const std::string prefix = "qiro-milestone ";
    if (line.compare(0, prefix.size(), prefix) != 0) {
        std::printf("stderr: %s\n", line.c_str());
        return;
    }
    char name[128] = {};
    long long mainMs = -1;
    if (std::sscanf(line.c_str() + prefix.size(), "%127s %lld", name, &mainMs) == 2)
        std::printf("milestone %s %.1f %lld\n", name, elapsedMs, mainMs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4 || std::strcmp(argv[2], "--") != 0) {
        std::fprintf(stderr, "usage: bench_launch TIMEOUT_MS -- PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const double timeoutMs = std::atof(argv[1]);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 2;

    const double start = nowMs();
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execvp(argv[3], argv + 3);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[3], std::strerror(errno));
        _exit(127);
    }
    close(pipeFds[1]);

    std::string pending;
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        const double left = timeoutMs - (nowMs() - start);
        if (left <= 0) {
            timedOut = true;
            kill(child, SIGKILL);
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0)
            break;
        const double at = nowMs() - start;
        pending.append(buffer, static_cast<size_t>(got));
        for (size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
            report(pending.substr(0, newline), at);
            pending.erase(0, newline + 1);
        }
    }
    close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    std::printf("maxrss_kb %ld\n", usage.ru_maxrss);
    if (timedOut)
        std::printf("status timeout\n");
    else
        std::printf("status %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    return timedOut ? 3 : 0;
}
