/*
 * Starts child programs with posix_spawnp and tracks them by process id. Both start_process and
 * run_process build a FileActions list and hand it to spawn, which also reads standard input from
 * /dev/null and can change folder. exit_status polls without blocking, and wait_process repeats
 * that until a deadline, killing an overdue child. run_process drains the output and error pipes
 * with poll, then waits with whatever time remains. Wherever wait_process or run_process gives up
 * on a child, the child is killed and reaped.
 */
#include "platform/Process.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace varnelo {

namespace {

// A child killed by a signal gives code -1 and the signal number. Otherwise the result is the exit
// code, or -1 with no signal when the status shows neither.
ExitStatus decode_status(int status) {
    if (WIFSIGNALED(status)) {
        return {-1, WTERMSIG(status)};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0};
}

// Whole seconds are printed as seconds: 600000 ms prints as "600 seconds", while 1500 ms prints as
// "1500 ms".
std::string limit_text(std::chrono::milliseconds limit) {
    return limit.count() % 1000 == 0 ? std::to_string(limit.count() / 1000) + " seconds"
                                     : std::to_string(limit.count()) + " ms";
}

// The file actions own library state that must be destroyed on every path.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

pid_t spawn(const std::vector<std::string>& arguments, FileActions& actions,
            const std::filesystem::path& workdir) {
    if (arguments.empty()) {
        throw std::invalid_argument("no program to run");
    }
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!workdir.empty()) {
        posix_spawn_file_actions_addchdir_np(actions.get(), workdir.c_str());
    }
    // posix_spawnp wants mutable char pointers, so the arguments are copied rather than cast. The
    // pointer list ends with the null the exec call requires.
    std::vector<std::string> storage = arguments;
    std::vector<char*> argv;
    for (auto& a : storage) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The p variant searches PATH for argv[0], and the child inherits this process's environment.
    // Failure comes back as the return value, not through errno.
    const int failed = ::posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ);
    if (failed != 0) {
        throw std::system_error(failed, std::generic_category(), "cannot run " + arguments.front());
    }
    return pid;
}

void kill_and_reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    // Waiting after SIGKILL reaps the child so no zombie remains; the wait is retried whenever a
    // signal interrupts it.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::string ExitStatus::describe() const {
    return signal != 0 ? "signal " + std::to_string(signal) : "exit status " + std::to_string(code);
}

pid_t start_process(const std::vector<std::string>& argv, const SpawnOptions& options) {
    FileActions actions;
    const auto redirect = [&](int fd, const std::filesystem::path& file) {
        if (!file.empty()) {
            posix_spawn_file_actions_addopen(actions.get(), fd, file.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
    };
    redirect(STDOUT_FILENO, options.out_file);
    redirect(STDERR_FILENO, options.err_file);
    return spawn(argv, actions, options.workdir);
}

std::optional<ExitStatus> exit_status(pid_t pid) {
    int status = 0;
    pid_t done = 0;
    // With WNOHANG, waitpid returns 0 at once while the child still runs, which falls through to
    // nullopt below.
    while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (done < 0) {
        throw std::runtime_error("cannot wait for process " + std::to_string(pid) + ": " +
                                 std::strerror(errno));
    }
    if (done != pid) {
        return std::nullopt;
    }
    return decode_status(status);
}

std::optional<ExitStatus> wait_process(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The status is checked before the deadline, so even a zero limit looks once; until then the
    // child is checked every 10 ms.
    while (true) {
        if (const auto status = exit_status(pid)) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill_and_reap(pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ProcessResult run_process(const std::vector<std::string>& argv,
                          const std::filesystem::path& workdir, std::chrono::milliseconds limit) {
    std::array<std::array<int, 2>, 2> pipes{};
    for (auto& p : pipes) {
        // O_CLOEXEC keeps these ends out of the child; only the dup2 copies on standard output and
        // error survive the exec.
        if (::pipe2(p.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot create a pipe for " + argv.front() + ": " +
                                     std::strerror(errno));
        }
    }
    const auto close_all = [&] {
        for (auto& p : pipes) {
            for (int& fd : p) {
                if (fd >= 0) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
    };
    pid_t pid = 0;
    try {
        FileActions actions;
        posix_spawn_file_actions_adddup2(actions.get(), pipes[0][1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(actions.get(), pipes[1][1], STDERR_FILENO);
        pid = spawn(argv, actions, workdir);
    } catch (...) {
        close_all();
        throw;
    }
    ::close(pipes[0][1]);
    ::close(pipes[1][1]);
    pipes[0][1] = pipes[1][1] = -1;

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<pollfd, 2> fds{{{pipes[0][0], POLLIN, 0}, {pipes[1][0], POLLIN, 0}}};
    std::array<std::string*, 2> sinks{&result.out, &result.err};
    int open_streams = 2;
    while (open_streams > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            close_all();
            kill_and_reap(pid);
            throw std::runtime_error(argv.front() + " did not finish within " + limit_text(limit));
        }
        // Each poll waits no longer than the time left; an interrupted poll just starts the next
        // round.
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0 && errno != EINTR) {
            close_all();
            kill_and_reap(pid);
            throw std::runtime_error("cannot read the output of " + argv.front() + ": " +
                                     std::strerror(errno));
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const auto n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --open_streams;
            }
        }
    }
    close_all();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Both streams are done, but the child may still be exiting, so it gets the rest of the same
    // deadline, clamped at zero.
    const auto status = wait_process(pid, std::max(left, std::chrono::milliseconds(0)));
    if (!status) {
        throw std::runtime_error(argv.front() + " did not finish within " + limit_text(limit));
    }
    result.status = *status;
    return result;
}

} // namespace varnelo
