#pragma once

// The diagnostic log: "<library>.log" beside the library, written only when that file exists
// and can be written when the library loads; emptied then when larger than 10 MB.
#include <filesystem>
#include <string>

namespace findhawk_log {

// Checks the log file that belongs to the module at `modulePath`; logging stays off otherwise.
void Open(const std::filesystem::path& modulePath);
void Close();

// "%s(%d) : %s Error(%d)\r\n", and "Message: <text>\r\n" when a message is given.
void Failure(const char* module, int line, const char* className, int cause,
             const std::string* message = nullptr) noexcept;
// "%s(%d) : Process Error\r\n", for a refused argument.
void ProcessError(const char* module, int line) noexcept;

// Runs inside a catch block: logs the failure being handled and answers its error number
// (4 for a file failure or lack of memory, 3 otherwise).
int FailureToError(const char* module, int line) noexcept;

}  // namespace findhawk_log
