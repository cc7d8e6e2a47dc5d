// Writes the catalogue sheet of the program's own compiled catalogue:
// DIR/catalogue.csv (one record per anchor) and DIR/catalogue.gp, the gnuplot
// script that draws DIR/catalogue.pdf when gnuplot runs it inside DIR.
//
// Usage: catalogue_sheet DIR (DIR must exist). Exit status 0 when both files
// are written whole, 1 when a file cannot be written, 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "catalogue/sheet.h"
#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"

#ifndef VANTREL_VERSION
#define VANTREL_VERSION "unknown"
#endif

namespace {

// Writes one file through write, and reports whether all of it reached the disk.
template <typename Write>
bool write_file(const std::string& path, Write write) {
  std::ofstream out(path, std::ios::binary);  // CR LF and LF exactly as written
  if (out) write(out);
  out.close();
  if (!out) (void)std::fprintf(stderr, "catalogue_sheet: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "catalogue_sheet");
    return 2;
  }
  const std::vector<catalogue_place_t> places = sides_of(program_catalogue);
  const std::string dir = argv[1];
  const bool csv =
      write_file(dir + "/catalogue.csv", [&](std::ostream& out) { sheet::write_csv(out, places); });
  const bool script = write_file(dir + "/catalogue.gp", [&](std::ostream& out) {
    sheet::write_gnuplot(out, places, VANTREL_VERSION);
  });
  return csv && script ? 0 : 1;
}
