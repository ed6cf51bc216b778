#pragma once

// Starting the search agent: the program beside the library with the library's name, started
// with the agent command line; its exit code is the search's result.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/types.h"

// How long past its own time-out an agent may run before it is ended as hung.
inline constexpr std::chrono::seconds kAgentGrace{30};
// How often the agent's exit code is asked for.
inline constexpr std::chrono::milliseconds kAgentPollInterval{100};

// The agent program of the library at `modulePath` ("<folder>/tavfhawk.so" gives
// "<folder>/tavfhawk", what "tavfhawk.exe" is called here); empty when there is no such file.
// The agent is only ever taken from the library's own folder.
std::filesystem::path SearchAgentPath(const std::filesystem::path& modulePath);

// "\"<agent>\" /F\"<file>\" /P<port> /T<seconds>"; nothing when a path holds a double quote,
// which this form cannot carry.
std::optional<std::string> FindhawkAgentCommandLine(const std::filesystem::path& agent,
                                                    const std::filesystem::path& file, WORD port, int timeout);

// Starts the agent and waits for it: its exit code, or 3 when it cannot be started, its exit
// code cannot be read, or it runs longer than its time-out and kAgentGrace (it is then ended).
int RunSearchAgent(const std::filesystem::path& modulePath, const std::filesystem::path& file, WORD port, int timeout,
                   platform::Clock& clock);
