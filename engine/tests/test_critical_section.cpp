// The re-entrant lock shared by qm_core, qm_dso and the image caches: one
// thread inside at a time however many ask, entries by the holder nest, no
// waiter is left asleep when the lock comes free, whether the lock is held
// briefly (waiters catch it while spinning) or long (they sleep), no thread
// waits without end while others take the lock again and again, nor long
// while one thread takes it again the moment it leaves it, real-time waiters
// do not keep it from the others, and a thread that does not hold the lock
// cannot leave it.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "common/critical_section.h"

namespace {

using namespace std::chrono_literals;

// Runs body on count threads that start together.
template <typename Body>
void OnThreads(int count, Body body)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < count; ++t) {
        threads.emplace_back([&, t] {
            ++ready;
            while (ready.load() < count) {
                std::this_thread::yield();
            }
            body(t);
        });
    }
    for (auto& thread : threads) thread.join();
}

// Every thread enters, sometimes twice over, and finds nobody else inside.
// The plain counter is guarded by the lock alone.
void ExpectOneInsideAtATime(int threads, int rounds, std::chrono::microseconds hold)
{
    CriticalSection section;
    std::atomic<int> inside{0};
    std::atomic<int> met{0};
    long counter = 0;
    OnThreads(threads, [&](int t) {
        for (int i = 0; i < rounds; ++i) {
            CriticalSection::Guard guard(section);
            if (inside.fetch_add(1) != 0) ++met;
            if ((i + t) % 3 == 0) {
                CriticalSection::Guard again(section);  // the holder enters again
                ++counter;
            } else {
                ++counter;
            }
            if (hold.count() > 0) {
                const auto until = std::chrono::steady_clock::now() + hold;
                while (std::chrono::steady_clock::now() < until) {
                }
            }
            inside.fetch_sub(1);
        }
    });
    EXPECT_EQ(met.load(), 0);
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
}

TEST(CriticalSection, ShortHoldsByManyThreads)
{
    ExpectOneInsideAtATime(8, 20000, 0us);
}

// Holds far longer than a waiter spins: waiters go to sleep and must each be
// woken in turn.
TEST(CriticalSection, LongHoldsPutWaitersToSleepAndWakeThemAll)
{
    ExpectOneInsideAtATime(8, 40, 400us);
}

// Eight threads take the lock over and over for a while, holding it about
// as long as a shading sample: each one gets it, and none waits anywhere
// near the whole while, though the holder could take it again at once every
// time. (Turns keep the longest wait to some tens of milliseconds; the bound
// here leaves room for a busy machine.)
TEST(CriticalSection, EveryThreadGetsItsTurn)
{
    using Clock = std::chrono::steady_clock;
    CriticalSection section;
    constexpr int kThreads = 8;
    std::vector<long> entries(kThreads, 0);
    std::vector<Clock::duration> longestWait(kThreads, Clock::duration::zero());
    const auto until = Clock::now() + 1500ms;
    OnThreads(kThreads, [&](int t) {
        while (Clock::now() < until) {
            const auto asked = Clock::now();
            CriticalSection::Guard guard(section);
            longestWait[t] = std::max(longestWait[t], Clock::now() - asked);
            ++entries[t];
            const auto busy = Clock::now() + 300ns;
            while (Clock::now() < busy) {
            }
        }
    });
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_GT(entries[t], 0) << "thread " << t;
        EXPECT_LT(longestWait[t], 1000ms) << "thread " << t;
    }
}

// One thread takes the lock again the moment it leaves it, for a few
// seconds, while many others ask for it now and then: none of them waits
// anywhere near that long, for one that has waited long gets the lock next.
// (Their longest waits are some tens of milliseconds at most; the bound
// leaves room for a busy machine and the sanitizers. A lock that lets
// whoever asks first take it keeps some of them waiting for seconds.)
TEST(CriticalSection, AThreadThatAsksAgainAtOnceKeepsNobodyWaiting)
{
    using Clock = std::chrono::steady_clock;
    CriticalSection section;
    constexpr int kWaiters = 63;
    std::vector<Clock::duration> longestWait(kWaiters, Clock::duration::zero());
    const auto until = Clock::now() + 3s;
    std::thread greedy([&] {
        while (Clock::now() < until) {
            CriticalSection::Guard guard(section);
            const auto busy = Clock::now() + 2us;
            while (Clock::now() < busy) {
            }
        }
    });
    OnThreads(kWaiters, [&](int t) {
        while (Clock::now() < until) {
            const auto asked = Clock::now();
            {
                CriticalSection::Guard guard(section);
            }
            longestWait[t] = std::max(longestWait[t], Clock::now() - asked);
            std::this_thread::sleep_for(100us);
        }
    });
    greedy.join();
    for (int t = 0; t < kWaiters; ++t) {
        EXPECT_LT(longestWait[t], 1000ms) << "thread " << t;
    }
}

// One thread holds the lock for spells of some milliseconds and takes it
// again the moment it leaves it; another that asks meanwhile gets the lock
// after a spell or two, for once it has waited long the lock goes to it
// next. (Else it would have to find the lock in the nanoseconds it is free
// between two spells, and mostly waits for all of them. The bound, 30
// spells, is 300 ms: the asker's processor may be taken away for 100 ms or
// so, and the holder's spells go on meanwhile.)
TEST(CriticalSection, AThreadThatHasWaitedLongGetsTheLockNext)
{
    using Clock = std::chrono::steady_clock;
    CriticalSection section;
    constexpr int kSpells = 100;
    std::atomic<int> spells{0};
    std::thread greedy([&] {
        for (int i = 0; i < kSpells; ++i) {
            CriticalSection::Guard guard(section);
            ++spells;
            const auto busy = Clock::now() + 10ms;
            while (Clock::now() < busy) {
            }
        }
    });
    while (spells.load() == 0) {
        std::this_thread::yield();
    }
    int spellsBefore = 0;
    {
        CriticalSection::Guard guard(section);
        spellsBefore = spells.load();
    }
    greedy.join();
    EXPECT_LT(spellsBefore, 30);
}

// Six threads of normal priority take the lock back to back while two
// real-time threads take it every 50 microseconds, all on one processor, as
// a renderer's threads may: the lock changes hands all the while. A waiter
// that spins or yields on something that a thread of lower priority must
// finish keeps that thread off the processor, and the lock stands still
// until the kernel's real-time throttling steps in, near a second later, or
// for good where that is off. What starts such a stall is a preemption at
// the wrong instant, so the set-up runs on two processors at once, a lock
// each.
//
// A virtual machine's host, too, takes a processor away now and then, for
// up to 100 ms or so, and busy programs may keep a holder of normal
// priority waiting as long or longer; no lock changes hands meanwhile
// (scripts/with_host_stalls.sh makes such stalls). What tells them apart is
// what the real-time waiters do meanwhile: in the stall that this test is
// about they have the processor, in the others they mostly sleep or have
// no processor either. So a thread on the other processors watches: a lock
// that has not changed hands for kStalled (far longer than the host's
// stalls, far shorter than the throttling's) while its real-time threads
// ran at least half the time stood still. The watcher then ends the trial
// and the real-time scheduling, which ends the stall wherever it comes
// from. Where the host's stolen time is charged to the thread it stopped,
// one such trial may still be the host's doing; two in a row are the
// lock's. A trial that runs its course must count more than kFewest
// entries a second on each processor, so that a lock that crawls fails too
// (some 30,000 is usual). Needs real-time scheduling (root) and three
// processors: skipped without.
namespace realtime {

using Clock = std::chrono::steady_clock;

constexpr int kNormal = 6;
constexpr int kRealTime = 2;
constexpr auto kTrial = 4s;
constexpr auto kStalled = 300ms;
constexpr auto kLook = 5ms;
constexpr double kFewest = 1000;

void BindTo(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int cpu : cpus) CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

bool SetPolicy(pthread_t thread, int policy, int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(thread, policy, &param) == 0;
}

// One lock's set-up on one processor.
struct Processor {
    int cpu = 0;
    CriticalSection section;
    std::atomic<Clock::rep> last{0};  // when the lock last changed hands
    long entries = 0;                 // guarded by section
    Clock::duration longestGap{};     // guarded by section
    std::vector<clockid_t> realTimeClocks;

    Clock::time_point Last() const
    {
        return Clock::time_point(Clock::duration(last.load(std::memory_order_relaxed)));
    }

    // The processor time its real-time threads have had.
    Clock::duration RealTimeRan() const
    {
        Clock::duration ran{};
        for (const clockid_t clock : realTimeClocks) {
            timespec used{};
            clock_gettime(clock, &used);
            ran += std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
        }
        return ran;
    }
};

struct Outcome {
    int stalledCpu = -1;          // the processor whose lock stood still, if any
    Clock::duration stalledAt{};  // when it last changed hands, from the start
    double realTimeShare = 0;     // of the processor, to its real-time threads meanwhile
    Clock::duration length{};
};

Outcome RunTrial(std::vector<Processor>& processors, const std::vector<int>& others)
{
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    std::vector<pthread_t> realTime;
    for (Processor& p : processors) {
        for (int t = 0; t < kNormal + kRealTime; ++t) {
            const bool fifo = t >= kNormal;
            threads.emplace_back([&, fifo] {
                BindTo({p.cpu});
                go.wait(false);
                if (fifo) SetPolicy(pthread_self(), SCHED_FIFO, 1);
                while (!stop.load(std::memory_order_relaxed)) {
                    {
                        CriticalSection::Guard guard(p.section);
                        const auto now = Clock::now();
                        p.longestGap = std::max(p.longestGap, now - p.Last());
                        p.last.store(now.time_since_epoch().count(), std::memory_order_relaxed);
                        ++p.entries;
                        const auto busy = now + 20us;
                        while (Clock::now() < busy) {
                        }
                    }
                    if (fifo) std::this_thread::sleep_for(50us);
                }
            });
            if (fifo) {
                realTime.push_back(threads.back().native_handle());
                clockid_t clock{};
                pthread_getcpuclockid(realTime.back(), &clock);
                p.realTimeClocks.push_back(clock);
            }
        }
    }
    Outcome outcome;
    std::thread watcher([&] {
        BindTo(others);
        // Per processor: the hand-over last seen, when it was first seen and
        // how long the real-time threads had run by then.
        struct Seen {
            Clock::time_point last, since;
            Clock::duration ran;
        };
        std::vector<Seen> seen;
        const auto start = Clock::now();
        for (Processor& p : processors) {
            p.last = start.time_since_epoch().count();
            seen.push_back({start, start, p.RealTimeRan()});
        }
        go = true;
        go.notify_all();
        while (outcome.stalledCpu < 0 && Clock::now() - start < kTrial) {
            std::this_thread::sleep_for(kLook);
            const auto now = Clock::now();
            for (size_t i = 0; i < processors.size(); ++i) {
                const Processor& p = processors[i];
                const Clock::duration ran = p.RealTimeRan();
                if (p.Last() != seen[i].last) {
                    seen[i] = {p.Last(), now, ran};
                    continue;
                }
                const Clock::duration watched = now - seen[i].since;
                if (watched >= kStalled && ran - seen[i].ran >= watched / 2) {
                    outcome.stalledCpu = p.cpu;
                    outcome.stalledAt = seen[i].last - start;
                    outcome.realTimeShare = std::chrono::duration<double>(ran - seen[i].ran) /
                                            std::chrono::duration<double>(watched);
                    break;
                }
            }
        }
        outcome.length = Clock::now() - start;
        stop = true;
        for (const pthread_t thread : realTime) SetPolicy(thread, SCHED_OTHER, 0);
    });
    watcher.join();
    for (auto& thread : threads) thread.join();
    return outcome;
}

long Milliseconds(Clock::duration length)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(length).count());
}

}  // namespace realtime

TEST(CriticalSection, RealTimeWaitersNeverStallThoseTheyWaitFor)
{
    using namespace realtime;
    bool mayUseFifo = false;
    std::thread([&] { mayUseFifo = SetPolicy(pthread_self(), SCHED_FIFO, 1); }).join();
    if (!mayUseFifo) {
        GTEST_SKIP() << "this process may not use SCHED_FIFO (needs root or CAP_SYS_NICE)";
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) cpus.push_back(cpu);
    }
    if (cpus.size() < 3) {
        GTEST_SKIP() << "needs three processors, two for the threads and one to watch them";
    }
    // The last two for the locks, the others for the watcher.
    const std::vector<int> others(cpus.begin(), cpus.end() - 2);
    constexpr int kTrials = 2;
    for (int trial = 1; trial <= kTrials; ++trial) {
        std::vector<Processor> processors(2);
        processors[0].cpu = cpus[cpus.size() - 2];
        processors[1].cpu = cpus.back();
        const Outcome outcome = RunTrial(processors, others);
        if (outcome.stalledCpu >= 0) {
            std::cout << "trial " << trial << ": the lock on processor " << outcome.stalledCpu
                      << " stood still from " << Milliseconds(outcome.stalledAt)
                      << " ms on, while its real-time threads ran "
                      << static_cast<int>(outcome.realTimeShare * 100) << "% of the time\n";
            continue;
        }
        const double seconds = std::chrono::duration<double>(outcome.length).count();
        for (const Processor& p : processors) {
            const double rate = static_cast<double>(p.entries) / seconds;
            std::cout << "trial " << trial << ": processor " << p.cpu << ": "
                      << static_cast<long>(rate) << " entries a second, longest gap "
                      << Milliseconds(p.longestGap) << " ms\n";
            EXPECT_GT(rate, kFewest) << "processor " << p.cpu;
        }
        return;
    }
    FAIL() << "the lock stood still in " << kTrials << " trials in a row";
}

// A holder that entered twice keeps the lock until its second leave, and
// Leave by a thread that does not hold the lock changes nothing.
TEST(CriticalSection, OnlyTheHolderLeavesAndAsOftenAsItEntered)
{
    CriticalSection section;
    std::atomic<bool> otherIn{false};
    section.Enter();
    section.Enter();
    std::thread([&] { section.Leave(); }).join();
    section.Leave();
    std::thread other([&] {
        CriticalSection::Guard guard(section);
        otherIn = true;
    });
    std::this_thread::sleep_for(20ms);  // past any spin: the other thread sleeps
    EXPECT_FALSE(otherIn.load());
    section.Leave();
    other.join();
    EXPECT_TRUE(otherIn.load());
}

#if defined(QM_TEST_THREAD_SANITIZER)
// Under ThreadSanitizer the lock is checked as a mutex, whichever compiler
// built it: two locks taken in both orders make a possible deadlock.
TEST(CriticalSection, ThreadSanitizerChecksTheOrderOfLocks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CriticalSection first;
            CriticalSection second;
            {
                CriticalSection::Guard one(first);
                CriticalSection::Guard two(second);
            }
            {
                CriticalSection::Guard two(second);
                CriticalSection::Guard one(first);
            }
            std::_Exit(0);
        },
        [](int) { return true; }, "ThreadSanitizer: lock-order-inversion");
}
#endif

}  // namespace
