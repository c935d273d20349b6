// The real `corvane` executable as a child process: its exit status, its output, signals sent to it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace CorvaneTest {

// The build folder: CORVANE_BINARY_DIR, which CTest sets, else the current folder.
std::filesystem::path BinaryDir();

struct RunResult {
    int exitCode = -1; // -1 when the process did not exit by itself (killed by a signal, or still running)
    std::string out;
    std::string err;
};

class CorvaneProcess {
public:
    // Starts `corvane args...` with its standard output and error in files under `outputFolder`.
    // `environment` entries NAME=VALUE replace or add variables, a bare NAME removes one.
    CorvaneProcess(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
                   const std::vector<std::string>& environment = {});
    // Kills the process if it still runs.
    ~CorvaneProcess();
    CorvaneProcess(const CorvaneProcess&) = delete;
    CorvaneProcess& operator=(const CorvaneProcess&) = delete;

    // Whether the standard output shows `text` within the timeout, while the process runs.
    bool WaitForOutput(std::string_view text, std::chrono::seconds timeout);
    void Signal(int signal) const;
    // Waits for the process to end. One still running after the timeout (a host left spinning) is killed, and
    // the test fails.
    RunResult Wait(std::chrono::seconds timeout = std::chrono::seconds(60));

private:
    bool Running() const;
    bool Exited(int& status, bool block);

    std::filesystem::path m_outPath;
    std::filesystem::path m_errPath;
    pid_t m_pid = -1;
};

// Runs `corvane args...` to its end.
RunResult RunCorvane(const std::vector<std::string>& args, const std::filesystem::path& outputFolder,
                     const std::vector<std::string>& environment = {});

} // namespace CorvaneTest
