// pcllist FILE: the listing of a printer job (PJL and PCL XL) or of a bare PCL XL stream, one
// command a line; a malformed file is reported with its byte offset and exit code 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "pclread/job_reader.h"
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
    const bool bareStream = !bytes.empty() && (bytes[0] == ')' || bytes[0] == '(');
    const std::vector<std::string> lines = bareStream ? pclread::ReadXlStream(bytes).lines : pclread::ReadJob(bytes);
    for (const std::string& line : lines) std::cout << line << "\n";
  } catch (const pclread::ReadError& error) {
    std::cout.flush();
    std::cerr << "pcllist: " << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
