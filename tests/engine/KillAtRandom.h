// KillAtRandom: a writer run in a child process and killed at a random moment, round after round, for the tests that hold a file to surviving any kill.
#pragma once

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>

// For a writer that has nothing to tell but that it started.
struct NothingShared {};

// Shared is what the writer tells the test across the fork (atomics only): it lives in a mapping
// that both processes see, zeroed once for the whole test. The writer, forked anew each round, says
// started() once the kill may come; only a kill may end it.
template <class Shared = NothingShared>
class KillAtRandom {
public:
    // A kill lands up to `maxPauseMicros` after the writer has started; `seed` makes the pauses
    // of a failed run repeatable.
    KillAtRandom(unsigned seed, int maxPauseMicros) : random_(seed), pause_(0, maxPauseMicros) {
        memory_ = mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory_ == MAP_FAILED) std::abort();
        block_ = new (memory_) Block{};
    }
    ~KillAtRandom() {
        block_->~Block();
        munmap(memory_, sizeof(Block));
    }
    KillAtRandom(const KillAtRandom&) = delete;
    KillAtRandom& operator=(const KillAtRandom&) = delete;

    Shared& shared() { return block_->shared; }
    // The same generator as the pauses', for whatever else a test draws per round.
    std::mt19937& random() { return random_; }
    // Called by the writer, in the child.
    void started() { block_->started = 1; }

    // One round: forks `writer`, waits until it has started and `readyToKill` (when given) holds,
    // pauses at random and kills it. Fails when the writer ends by itself, before or after it
    // started, or never starts: a round it was not killed in tests nothing.
    ::testing::AssertionResult round(const std::function<void()>& writer,
                                     const std::function<bool()>& readyToKill = {}) {
        block_->started = 0;
        const pid_t child = fork();
        if (child < 0) return ::testing::AssertionFailure() << "fork failed";
        if (child == 0) {
            // Never outlives a test that died, or that stopped killing.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            alarm(60);
            writer();
            _exit(kReturned);
        }
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!block_->started || (readyToKill && !readyToKill())) {
            if (waitpid(child, &status, WNOHANG) == child)
                return ::testing::AssertionFailure() << "the writer stopped before it was killed, " << describe(status);
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                return ::testing::AssertionFailure() << "the writer did not get going within 30 s";
            }
            usleep(20);
        }
        usleep(static_cast<useconds_t>(pause_(random_)));
        kill(child, SIGKILL);
        if (waitpid(child, &status, 0) != child) return ::testing::AssertionFailure() << "the writer was not reaped";
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return ::testing::AssertionFailure() << "the writer stopped on its own, " << describe(status);
        return ::testing::AssertionSuccess();
    }

private:
    static constexpr int kReturned = 99;

    static std::string describe(int status) {
        if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
        const int code = WEXITSTATUS(status);
        return code == kReturned ? std::string("it returned") : "exit status " + std::to_string(code);
    }

    struct Block {
        std::atomic<int> started;
        Shared shared;
    };
    void* memory_ = nullptr;
    Block* block_ = nullptr;
    std::mt19937 random_;
    std::uniform_int_distribution<int> pause_;
};
