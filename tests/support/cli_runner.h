// Runs the real pvconv-cli binary as a user or a script would: its own process, its own
// standard streams, a working directory, and a time limit after which it is killed.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct CliRun {
    int status = -1;  // exit status; -1 when the process did not exit normally
    int signal = 0;   // the signal that ended it, if one did
    bool timedout = false;
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const;
};

// Runs PVCONV_BIN_DIR/pvconv-cli with args (after the program name), input as its standard
// input, in cwd (empty: the test's working directory), and collects what it wrote.
CliRun RunCliBinary(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& cwd = "", int timeoutseconds = 60);

// Parses one JSON line; an object with "unparsable" set when it is not JSON.
nlohmann::json ParseJsonLine(const std::string& line);

std::string CliDataPath(const std::string& name);  // a fixture under tests/data/cli
