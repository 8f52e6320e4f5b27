#pragma once
#include <string>
#include <vector>

namespace veldrin::test {

// Runs a program with arguments (no shell in between) and gives its exit code and output.
struct ToolRun {
    int ExitCode = -1;
    std::string Output;
};
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args);

// A JSON string literal, for the expectation files the checking scripts read.
std::string JsonString(const std::string& text);

}  // namespace veldrin::test
