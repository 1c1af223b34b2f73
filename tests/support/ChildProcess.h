#pragma once
// Starts a built program of the project with the test's environment and waits for it, for tests of
// the executables themselves.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace dk::test {

// Starts `program` with `args`; standard output and error go to the files named, when not empty.
// The environment is this process's, with the "NAME=value" entries of `environment` in place of
// those of the same names. -1 when it cannot be started.
pid_t startProcess(const std::string& program, const std::vector<std::string>& args, const std::string& outFile = {},
                   const std::string& errFile = {}, const std::vector<std::string>& environment = {});

// The exit status, or -1 when the process did not end normally within the time (it is then killed).
int waitForProcess(pid_t pid, std::chrono::seconds limit);

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end, with its output and error text.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args, std::chrono::seconds limit);

// Runs the program once per argument list, at most `parallel` at a time; the results in the
// order of the lists. `limit` holds for each run.
std::vector<ProcessResult> runProcesses(const std::string& program,
                                        const std::vector<std::vector<std::string>>& argLists,
                                        std::chrono::seconds limit, std::size_t parallel);

}  // namespace dk::test
