/*
 * Starts child processes with posix_spawn, waits for them with a time limit, and collects their
 * output. startProcess builds argv with the program first, sends stdout and stderr to files, and
 * passes the caller's variables plus the inherited ones not overridden. waitForProcess polls for
 * the exit until a deadline, then kills and reaps the child. runProcesses starts children in
 * batches of up to `parallel`, waits for each in order, then reads and deletes its output files.
 * runProcess is the single-child case.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/TestPaths.h"

extern char** environ;

namespace dk::test {

pid_t startProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outFile,
                   const std::string& errFile, const std::vector<std::string>& environment) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into `all`, which lives until the function returns, past the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // The name keeps its '=', so an override "HOME=..." matches "HOME=/x" but not
        // "HOMEDIR=...".
        const std::string name = variable.substr(0, variable.find('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&](const std::string& own) { return own.rfind(name, 0) == 0; });
        // The shard this test runs in is not the child's: a test executable started again with a
        // filter would otherwise run its share of the filtered tests, often none.
        const bool shardOnly = name == "GTEST_SHARD_INDEX=" || name == "GTEST_TOTAL_SHARDS=" || name == "GTEST_OUTPUT=";
        if (!replaced && !shardOnly) variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as the path with no PATH search, so `program` must be a path. A non-zero
    // result means no child, and -1 is returned.
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// The wait polls every 20 ms. A normal exit gives its code, while death by signal or a timeout
// gives -1. On timeout the child is killed and then reaped so it doesn't linger as a zombie.
int waitForProcess(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

namespace {

// A missing file reads as an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// One argument list with parallel 1 always yields exactly one result, so front() exists.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args, std::chrono::seconds limit) {
    return runProcesses(program, {args}, limit, 1).front();
}

std::vector<ProcessResult> runProcesses(const std::string& program,
                                        const std::vector<std::vector<std::string>>& argLists,
                                        std::chrono::seconds limit, std::size_t parallel) {
    // The process id plus this counter, shared across calls and threads, keeps the output file
    // names distinct.
    static std::atomic<int> counter{0};
    const std::string dir = makeTempDir("process");
    std::vector<ProcessResult> results(argLists.size());
    // A `parallel` of 0 would never advance the loop, so it counts as 1.
    parallel = std::max<std::size_t>(parallel, 1);
    for (std::size_t first = 0; first < argLists.size(); first += parallel) {
        struct Running {
            pid_t pid;
            std::string out, err;
        };
        std::vector<Running> batch;
        // With 5 lists and parallel 2 the batches are [0,1], [2,3] and [4].
        for (std::size_t i = first; i < std::min(first + parallel, argLists.size()); ++i) {
            const std::string tag = std::to_string(getpid()) + "-" + std::to_string(counter++);
            Running r{-1, dir + "/out-" + tag, dir + "/err-" + tag};
            r.pid = startProcess(program, argLists[i], r.out, r.err);
            batch.push_back(r);
        }
        for (std::size_t k = 0; k < batch.size(); ++k) {
            ProcessResult& result = results[first + k];
            // A child that failed to start keeps a default ProcessResult, and its files are never
            // read.
            if (batch[k].pid <= 0) continue;
            // Each child gets its own full limit, waited in turn, so one batch can take up to
            // `parallel` times the limit.
            result.status = waitForProcess(batch[k].pid, limit);
            result.out = slurp(batch[k].out);
            result.err = slurp(batch[k].err);
            unlink(batch[k].out.c_str());
            unlink(batch[k].err.c_str());
        }
    }
    return results;
}

}  // namespace dk::test
