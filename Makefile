# Thin wrapper over the CMake presets, so that a fresh clone needs one command.
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF
# How long `make fuzz` runs the fuzzer.
FUZZ_SECONDS ?= 300

.PHONY: build run test sanitize windows test-windows package package-windows fuzz bench \
        catalogue-sheet clean

build:
	cmake --preset default -DVANTREL_WERROR=$(WERROR)
	cmake --build --preset default

run: build
	./build/default/heat_exchander_airflow_pressure_drop

test: build
	ctest --preset default

sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# The Windows console executable, cross-compiled with MinGW-w64.
windows:
	cmake --preset windows -DVANTREL_WERROR=$(WERROR)
	cmake --build --preset windows

# Its unit tests and the whole dialogue table, run under Wine. Wine sets up
# its configuration on first use; that is done here, before any test runs,
# without offering to install its .NET and HTML engines.
test-windows: windows build
	WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init
	ctest --preset windows
	ctest --preset windows-dialogue

package: build
	cd build/default && cpack

package-windows: windows
	cd build/windows && cpack

# Fuzzes the whole dialogue for FUZZ_SECONDS, seeded with the recorded
# dialogues; an input that breaks a rule is saved in build/fuzz/findings/
# and fails the run.
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/corpus build/fuzz/findings
	cp dialogues/*.in build/fuzz/corpus/
	build/fuzz/fuzz/dialogue_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/findings/ build/fuzz/corpus 2>build/fuzz/fuzz.log || \
	    { tail -n 60 build/fuzz/fuzz.log; exit 1; }
	tail -n 6 build/fuzz/fuzz.log

# Speed and memory figures against the cost of the program's own I/O.
bench:
	bench/run.sh

# The catalogue for review: build/catalogue/catalogue.csv and, drawn by
# gnuplot (Debian package gnuplot-nox), build/catalogue/catalogue.pdf.
catalogue-sheet: build
	mkdir -p build/catalogue
	build/default/catalogue/catalogue_sheet build/catalogue
	cd build/catalogue && gnuplot catalogue.gp
	@if command -v pdfinfo >/dev/null; then pdfinfo build/catalogue/catalogue.pdf | grep '^Pages:'; fi

clean:
	rm -rf build
