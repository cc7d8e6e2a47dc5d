// Writes the catalogue sheet of the program's own compiled catalogue:
// DIR/catalogue.csv (the method's records and one record per anchor, the
// very bytes that the program's --catalogue writes) and DIR/catalogue.gp,
// the gnuplot script that draws DIR/catalogue.pdf when gnuplot runs it
// inside DIR. The sheet is dated with the local date it is made on.
//
// Usage: catalogue_sheet DIR (DIR must exist). Exit status 0 when both files
// are written whole and closed, 1 when a file cannot be written or closed
// or a side cannot be drawn (the reason on standard error, one line each),
// 2 on a usage error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/sheet.h"
#include "heat_exchander_airflow_pressure_drop.h"
#include "support/catalogue_walk.h"
#include "support/string_sink.h"
#include "vantrel/catalogue_csv.h"
#include "vantrel/crypto.h"
#include "vantrel/host.h"

namespace {

// Reports a failure with its reason; false.
bool failed(const std::string& what, const char* reason) {
  (void)std::fprintf(stderr, "catalogue_sheet: %s: %s\n", what.c_str(), reason);
  return false;
}

// The bytes in the file at path, written whole and closed, or false with
// the reason reported: a file that cannot be opened, a short write, a
// failed close. The buffer holds the whole file, so that its bytes reach
// the system at the close: a full disk shows there, and the test of one
// holds the close's check. Refused, stdio's own buffer writes the same
// bytes.
bool write_file(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return failed("cannot write " + path, std::strerror(errno));
  std::vector<char> buffer(bytes.size() + 1);
  (void)std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    const int error = errno;
    (void)std::fclose(file);  // the write's reason is the one to report
    return failed("cannot write " + path, std::strerror(error));
  }
  if (std::fclose(file) != 0) return failed("cannot close " + path, std::strerror(errno));
  return true;
}

// Today's local date, YYYY-MM-DD, or false with the reason reported. The
// host's clock is read the way the program reads it for its records, which
// works the same on Windows.
bool today(std::string* date) {
  char now[HOST_TIME_TEXT_SIZE];
  if (!host_local_time(now)) {
    char reason[HOST_ERROR_TEXT_SIZE];
    host_error_text(reason);
    return failed("cannot read the date", reason);
  }
  *date = std::string(now, sizeof "YYYY-MM-DD" - 1);
  return true;
}

// The gnuplot script, or false with the reason reported: nothing is
// written when a side cannot be drawn.
bool write_script(const std::string& path, const std::vector<catalogue_place_t>& places,
                  const sheet::identity_t& identity) {
  std::ostringstream script;
  std::string problem;
  if (!sheet::write_gnuplot(script, places, identity, &problem))
    return failed("cannot draw the catalogue", problem.c_str());
  return write_file(path, script.str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: %s DIR\n", argc > 0 ? argv[0] : "catalogue_sheet");
    return 2;
  }
  char reason[CRYPTO_REASON_SIZE];
  if (!crypto_start(reason)) {
    (void)failed("cannot start the crypto library", reason);
    return 1;
  }
  char digest[SHA256_HEX_SIZE];
  catalogue_digest(program_catalogue, digest);
  const std::string dir = argv[1];
  std::string csv;
  write_catalogue_csv(program_catalogue, string_sink(&csv));
  sheet::identity_t identity{program_version, digest, ""};
  const bool csv_written = write_file(dir + "/catalogue.csv", csv);
  const bool script_written =
      today(&identity.made) &&
      write_script(dir + "/catalogue.gp", sides_of(program_catalogue), identity);
  return csv_written && script_written ? 0 : 1;
}
