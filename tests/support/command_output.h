// Runs a shell command and keeps what it printed and how it ended, for the
// tests that run the game or a tool as a person does from a shell.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

struct CommandOutput {
    std::string output;
    int code = -1; // the exit code; -1 when it did not exit (a signal) or did not start
};

inline CommandOutput run_command(const std::string& command)
{
    CommandOutput run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The build tree the test program belongs to: its tools and the game stand
// there as a person's build has them.
inline std::filesystem::path test_build_dir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A folder of the test file's own beside the test program, made when missing.
inline std::filesystem::path test_work_dir(const char* name)
{
    const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
    std::filesystem::create_directories(dir);
    return dir;
}
