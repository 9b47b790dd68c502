// ktppack OUTPUT.ktp FOLDER: packs every file under FOLDER into a theme
// package, each named by its path relative to FOLDER (with "/"), in name order.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "PackageWriter.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: ktppack OUTPUT.ktp FOLDER\n";
    // Exit code 2 means wrong usage, while 1 below means that packing or writing failed.
    return 2;
  }
  const fs::path folder = argv[2];
  std::vector<fs::path> paths;
  for (const auto& item : fs::recursive_directory_iterator(folder))
    if (item.is_regular_file()) paths.push_back(item.path());
  // Directory iteration has no fixed order. Since ids follow the order of the list, sorting gives
  // the same folder the same ids on each run.
  std::sort(paths.begin(), paths.end());

  std::vector<std::pair<std::string, kestrunesp::PackageWriter::Bytes>> files;
  for (const fs::path& path : paths) {
    std::ifstream in(path, std::ios::binary);
    // generic_string writes "/" on Windows too, so FOLDER\img\a.png is stored as img/a.png.
    files.emplace_back(fs::relative(path, folder).generic_string(),
                       kestrunesp::PackageWriter::Bytes(std::istreambuf_iterator<char>(in), {}));
  }
  try {
    const auto package = kestrunesp::PackFiles(files);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(package.data()), static_cast<std::streamsize>(package.size()));
    // Streams keep failures as state instead of throwing. A failed open lasts through write, and
    // this check turns it into exit code 1.
    if (!out) throw std::runtime_error("cannot write the package");
  } catch (const std::exception& error) {
    std::cerr << "ktppack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
