// Writes the catalogue sheet of the program's own compiled catalogue:
// DIR/catalogue.csv (one record per anchor, the very bytes that the
// program's --catalogue writes) and DIR/catalogue.gp, the gnuplot script that
// draws DIR/catalogue.pdf when gnuplot runs it inside DIR.
//
// Usage: catalogue_sheet DIR (DIR must exist). Exit status 0 when both files
// are written whole, 1 when a file cannot be written or a side cannot be
// drawn (the reason on standard error), 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/sheet.h"
#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "vantrel/catalogue_csv.h"

namespace {

// Where the CSV goes, and whether every piece got there.
struct file_sink_t {
  std::FILE* file;
  bool written;
};

void write_to_file(void* context, const char* bytes, std::size_t length) {
  auto* sink = static_cast<file_sink_t*>(context);
  if (sink->written && std::fwrite(bytes, 1, length, sink->file) != length) sink->written = false;
}

// Reports a file that could not be written; false.
bool cannot_write(const std::string& path) {
  (void)std::fprintf(stderr, "catalogue_sheet: cannot write %s\n", path.c_str());
  return false;
}

// The CSV file, byte for byte as the program writes it.
bool write_csv(const std::string& path) {
  file_sink_t sink{std::fopen(path.c_str(), "wb"), true};
  if (sink.file == nullptr) return cannot_write(path);
  write_catalogue_csv(program_catalogue, byte_sink_t{write_to_file, &sink});
  if (std::fclose(sink.file) != 0) sink.written = false;
  return sink.written || cannot_write(path);
}

// The gnuplot script; nothing is written when a side cannot be drawn.
bool write_script(const std::string& path, const std::vector<catalogue_place_t>& places,
                  const sheet::identity_t& identity) {
  std::ostringstream script;
  std::string problem;
  if (!sheet::write_gnuplot(script, places, identity, &problem)) {
    (void)std::fprintf(stderr, "catalogue_sheet: cannot draw the catalogue: %s\n", problem.c_str());
    return false;
  }
  std::ofstream out(path, std::ios::binary);
  out << script.str();
  out.close();
  return static_cast<bool>(out) || cannot_write(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "catalogue_sheet");
    return 2;
  }
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  const std::string dir = argv[1];
  const bool csv = write_csv(dir + "/catalogue.csv");
  const bool script = write_script(dir + "/catalogue.gp", sides_of(program_catalogue),
                                   sheet::identity_t{program_version, digest});
  return csv && script ? 0 : 1;
}
