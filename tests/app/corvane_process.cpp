// The real `corvane` executable as a child process: its exit status, its output, signals sent to it.
#include "tests/app/corvane_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

// Starts the executable with posix_spawn, sends its output to two files and follows it by polling.
// The state shared by the methods is m_pid: positive while there is a child to signal or reap, -1
// once Exited has reaped it or when the start failed. Reaping yields the exit status just once, so
// WaitForOutput and Running look at the child without reaping it and leave that to Wait or the
// destructor. Wait reads the files after the child has ended.
extern char** environ;

namespace CorvaneTest {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inherited variables named in `changes` are dropped first, then the NAME=VALUE entries are
// appended, so no name occurs both with its old and its new value. With A=0, B=2 and C=3
// inherited, the changes "A=1" and "B" give C=3 and A=1.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes)
{
    // For a bare NAME, find returns npos and substr keeps the whole entry, so both forms compare
    // by name.
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(changes.begin(), changes.end(),
                         [&](const std::string& change) { return nameOf(change) == nameOf(text); }))
            environment.push_back(text);
    }
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(environment),
                 [](const std::string& change) { return change.find('=') != std::string::npos; });
    return environment;
}

constexpr auto POLL = std::chrono::milliseconds(10);

} // namespace

fs::path BinaryDir()
{
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

CorvaneProcess::CorvaneProcess(const std::vector<std::string>& args, const fs::path& outputFolder,
                               const std::vector<std::string>& environment)
    : m_outPath(outputFolder / "stdout.txt"), m_errPath(outputFolder / "stderr.txt")
{
    const std::string binary = (BinaryDir() / "app" / "corvane").string();
    std::vector<std::string> env = ChildEnvironment(environment);
    // argv and envp hold pointers into `binary`, `args` and `env`, which must stay alive and
    // unchanged until posix_spawn returns. Both arrays must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens the files as its descriptors 1 and 2. O_TRUNC drops what an earlier run left
    // in the same folder, which a search for text could otherwise match.
    posix_spawn_file_actions_addopen(&actions, 1, m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&m_pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, and m_pid has no defined
    // value after a failure, so it is reset here.
    if (spawned != 0) {
        m_pid = -1;
        ADD_FAILURE() << "cannot start " << binary << ": " << std::strerror(spawned);
    }
}

CorvaneProcess::~CorvaneProcess()
{
    int status = 0;
    if (m_pid > 0 && !Exited(status, false)) {
        // SIGKILL cannot be caught, so the blocking wait that follows ends and leaves no zombie
        // behind.
        kill(m_pid, SIGKILL);
        Exited(status, true);
    }
}

// Tries to reap the child, waiting for its end if `block` is set. Success clears m_pid, because
// the system may give the same id to another process and a later kill would hit that one.
bool CorvaneProcess::Exited(int& status, bool block)
{
    if (m_pid <= 0)
        return true;
    if (waitpid(m_pid, &status, block ? 0 : WNOHANG) != m_pid)
        return false;
    m_pid = -1;
    return true;
}

bool CorvaneProcess::WaitForOutput(std::string_view text, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // The file is read from its start on each round, so a text that arrives in several writes
        // is still found.
        if (ReadWhole(m_outPath).find(text) != std::string::npos)
            return true;
        if (!Running())
            return false;
        std::this_thread::sleep_for(POLL);
    }
    return false;
}

bool CorvaneProcess::Running() const
{
    // waitid returns 0 both for a running and for an ended child under WNOHANG. They differ in
    // si_pid, which stays 0 while the child runs, so the structure must start out zeroed.
    siginfo_t info{};
    // WNOWAIT leaves an ended child to be reaped by Wait.
    return m_pid > 0 && waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == 0;
}

void CorvaneProcess::Signal(int signal) const
{
    if (m_pid > 0)
        kill(m_pid, signal);
}

RunResult CorvaneProcess::Wait(std::chrono::seconds timeout)
{
    RunResult result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Checked once before the loop, so a child that has already ended costs no sleep.
    bool exited = Exited(status, false);
    while (!exited && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(POLL);
        exited = Exited(status, false);
    }
    // In this branch exitCode keeps its -1, as it does for a child that a signal ended, where
    // WIFEXITED is false.
    if (!exited) {
        ADD_FAILURE() << "corvane still runs after " << timeout.count() << " s: killed";
        kill(m_pid, SIGKILL);
        Exited(status, true);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.out = ReadWhole(m_outPath);
    result.err = ReadWhole(m_errPath);
    return result;
}

RunResult RunCorvane(const std::vector<std::string>& args, const fs::path& outputFolder,
                     const std::vector<std::string>& environment)
{
    // The temporary process object lives until Wait has returned its result, and its destructor
    // then finds nothing left to kill.
    return CorvaneProcess(args, outputFolder, environment).Wait();
}

} // namespace CorvaneTest
