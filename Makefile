# Thin wrapper over the CMake presets, so that a fresh clone needs one command.
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF
# How long `make fuzz` runs the fuzzer.
FUZZ_SECONDS ?= 300

.PHONY: build run test record-dialogue sanitize tidy windows test-windows package package-windows \
        fuzz bench catalogue-sheet clean

build:
	cmake --preset default -DVANTREL_WERROR=$(WERROR)
	cmake --build --preset default

run: build
	./build/default/heat_exchander_airflow_pressure_drop

test: build
	ctest --preset default

# Records the expected output of dialogues/$(NAME).in with the default build
# and prints it: read every line before committing it.
record-dialogue:
	@test -n "$(NAME)" || { echo "usage: make record-dialogue NAME=x (runs the program on dialogues/x.in)" >&2; exit 2; }
	@test -f "dialogues/$(NAME).in" || { echo "no dialogues/$(NAME).in: write the operator's input there first" >&2; exit 2; }
	@$(MAKE) --no-print-directory build
	./build/default/heat_exchander_airflow_pressure_drop < "dialogues/$(NAME).in" > "dialogues/$(NAME).out"
	@cat -v "dialogues/$(NAME).out"
	@echo "== dialogues/$(NAME).out recorded (shown above, ^M a carriage return): read every line before committing it"

sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# The static checks of .clang-tidy over every source the default build
# compiles (the compile commands say how); any finding fails.
tidy: build
	run-clang-tidy-14 -p build/default -quiet '$(CURDIR)/(?!build/).*'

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

# Runs fuzz target $(1) for FUZZ_SECONDS on its corpus, with further
# libFuzzer options $(2); an input that breaks a rule is saved in
# build/fuzz/findings/ and fails the run.
define run_fuzzer
	mkdir -p build/fuzz/$(1).corpus build/fuzz/findings
	build/fuzz/fuzz/$(1) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(2) \
	    -artifact_prefix=build/fuzz/findings/$(1)- build/fuzz/$(1).corpus 2>build/fuzz/$(1).log || \
	    { tail -n 60 build/fuzz/$(1).log; exit 1; }
	tail -n 6 build/fuzz/$(1).log
endef

# Fuzzes the whole dialogue, seeded with the recorded dialogues, and then
# the number conversions against strtod and printf, each for FUZZ_SECONDS.
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz
	mkdir -p build/fuzz/dialogue_fuzz.corpus
	cp dialogues/*.in build/fuzz/dialogue_fuzz.corpus/
	$(call run_fuzzer,dialogue_fuzz,)
	$(call run_fuzzer,number_fuzz,-dict=fuzz/number.dict -max_len=64)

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
