#pragma once

// The folder that holds Findhawk.ini: "Pellan/Findhawk" under the common application data
// folder, else the user's application data folder, else the temporary folder.
#include <filesystem>

// The folder, created when missing; throws ProcessException when it cannot be made.
std::filesystem::path FindhawkWorkingFolder();
