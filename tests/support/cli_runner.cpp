/*
 * Launches pvconv-cli as a child process with posix_spawn, taking its standard input from a
 * temporary file and sending its output and error streams to two more files in the same temporary
 * directory. The parent polls waitpid every 5 ms until the child ends or the deadline passes, and
 * kills it at the deadline. Only once the child has ended are the two output files read into the
 * CliRun. OutLines, ParseJsonLine and CliDataPath help tests split that output, read its JSON
 * lines and find fixtures.
 */
#include "support/cli_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

std::vector<std::string> CliRun::OutLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

CliRun RunCliBinary(const std::vector<std::string>& arguments, const std::string& input,
                    const std::string& cwd, int timeoutseconds) {
    const std::string program = PVCONV_BIN_DIR "/pvconv-cli";
    const TempDir streams;
    const std::string inpath = streams / "stdin";
    const std::string outpath = streams / "stdout";
    const std::string errpath = streams / "stderr";
    WriteFileBytes(inpath, input);

    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // posix_spawn takes mutable char pointers, so they point into args, which must outlive the
    // spawn; the list ends with nullptr.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inpath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The child changes directory before it runs, so relative paths among the arguments resolve
    // against cwd.
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    CliRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // No child ran, so status stays -1 and there is no output to read.
        run.err = "cannot start " + program;
        return run;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutseconds);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        // At the deadline the child is killed and then reaped with a blocking wait, so status
        // reports SIGKILL: signal is set and status stays -1.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedout = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A normal exit fills status; a child ended by a signal fills signal instead.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    run.out = ReadFileBytes(outpath);
    run.err = ReadFileBytes(errpath);
    return run;
}

nlohmann::json ParseJsonLine(const std::string& line) {
    // With exceptions off, bad input yields a discarded value instead of throwing; valid JSON that
    // is not an object, such as a number, is also wrapped as unparsable.
    nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return {{"unparsable", line}};
    return parsed;
}

std::string CliDataPath(const std::string& name) { return PVCONV_TEST_DATA "/cli/" + name; }
