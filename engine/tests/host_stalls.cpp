// host_stalls: the stalls of a virtual machine's host, made on purpose, to
// see how tests that wait or measure time bear them.
//
//   host_stalls [--cpus LIST]    LIST as taskset -c takes it (e.g. 6,7 or
//                                0-3,6); by default every processor this
//                                process may use
//
// On each processor one thread, bound to it at SCHED_FIFO priority 99,
// spins about 100 ms about every second, so that nothing else runs there
// meanwhile, real-time threads included, as when the host takes the
// processor away. Each thread starts at a random phase, and each turn comes
// up to 50 ms early or late, so that the stalls keep no step with what they
// disturb. (The kernel's real-time throttling, 950 ms a second by default,
// leaves 100 ms alone.) Prints "ready" once every thread runs, then runs
// until SIGTERM, SIGINT or SIGHUP, or until its parent ends. Needs the right
// to real-time scheduling (root or CAP_SYS_NICE): without it, it says so and
// exits 1. scripts/with_host_stalls.sh runs a command under it.
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kSpin = 100'000'000;
constexpr int64_t kJitter = 50'000'000;

int64_t Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * kSecond + now.tv_nsec;
}

void* Stall(void* seed)
{
    std::mt19937_64 random(reinterpret_cast<uintptr_t>(seed));
    std::uniform_int_distribution<int64_t> phase(0, kSecond - 1);
    std::uniform_int_distribution<int64_t> jitter(-kJitter, kJitter);
    for (int64_t next = Now() + phase(random);; next += kSecond + jitter(random)) {
        const timespec at{static_cast<time_t>(next / kSecond), static_cast<long>(next % kSecond)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
        }
        for (const int64_t until = Now() + kSpin; Now() < until;) {
        }
    }
    return nullptr;
}

// "0-3,6" into {0, 1, 2, 3, 6}; false on anything else.
bool ParseCpus(const std::string& text, std::vector<int>& cpus)
{
    size_t at = 0;
    while (at < text.size()) {
        char* end = nullptr;
        const long first = std::strtol(text.c_str() + at, &end, 10);
        long last = first;
        if (*end == '-') {
            last = std::strtol(end + 1, &end, 10);
        }
        if (end == text.c_str() + at || first < 0 || last < first || last >= CPU_SETSIZE ||
            (*end != ',' && *end != '\0')) {
            return false;
        }
        for (long cpu = first; cpu <= last; ++cpu) cpus.push_back(static_cast<int>(cpu));
        at = static_cast<size_t>(end - text.c_str()) + (*end == ',' ? 1 : 0);
    }
    return !cpus.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> cpus;
    if (argc == 3 && std::strcmp(argv[1], "--cpus") == 0) {
        if (!ParseCpus(argv[2], cpus)) {
            std::fprintf(stderr, "host_stalls: bad processor list '%s'\n", argv[2]);
            return 2;
        }
    } else if (argc == 1) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
        }
    } else {
        std::fprintf(stderr, "usage: host_stalls [--cpus LIST]\n");
        return 2;
    }

    // The signals are taken below by sigwait; the stalling threads inherit
    // the mask. A stray real-time spinner must not outlive its parent.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    std::random_device seeds;
    for (const int cpu : cpus) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        pthread_attr_setaffinity_np(&attr, sizeof one, &one);
        pthread_attr_setinheritsched(&attr, PTHREAD_EXPLICIT_SCHED);
        pthread_attr_setschedpolicy(&attr, SCHED_FIFO);
        sched_param top{};
        top.sched_priority = 99;
        pthread_attr_setschedparam(&attr, &top);
        pthread_t thread;
        const int error = pthread_create(&thread, &attr, Stall,
                                         reinterpret_cast<void*>(static_cast<uintptr_t>(seeds())));
        pthread_attr_destroy(&attr);
        if (error == EPERM) {
            std::fprintf(stderr,
                         "host_stalls: may not use SCHED_FIFO (needs root or CAP_SYS_NICE)\n");
            return 1;
        }
        if (error != 0) {
            std::fprintf(stderr, "host_stalls: no stalling thread on processor %d: %s\n", cpu,
                         std::strerror(error));
            return 1;
        }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}
