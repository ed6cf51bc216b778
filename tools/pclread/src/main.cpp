// pcllist FILE: the listing of a printer job (PJL around PCL XL or PCL 5e) or of a bare stream, one
// command a line; a malformed file is reported with its byte offset and exit code 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

#include "pclread/job_reader.h"
#include "pclread/pcl5_reader.h"
#include "pclread/xl_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: pcllist FILE\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "pcllist: cannot open " << argv[1] << "\n";
    return 2;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  try {
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string> lines;
    if (start.starts_with(')') || start.starts_with('('))
      lines = pclread::ReadXlStream(bytes).lines;
    else if (start.starts_with('\x1B') && !start.starts_with("\x1B%-12345X"))
      lines = pclread::ReadPcl5(bytes).lines;
    else
      lines = pclread::ReadJob(bytes).lines;
    for (const std::string& line : lines) std::cout << line << "\n";
  } catch (const pclread::ReadError& error) {
    std::cout.flush();
    std::cerr << "pcllist: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
