# Thin wrapper over the CMake presets, so that a fresh clone needs one command.
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF
# How long `make fuzz` runs the fuzzer.
FUZZ_SECONDS ?= 300

PROGRAM := build/default/heat_exchander_airflow_pressure_drop
WINDOWS_EXE := $(CURDIR)/build/windows/heat_exchander_airflow_pressure_drop.exe

.PHONY: program run build test record-dialogue record-dialogues format format-check sanitize \
        tidy windows test-windows package package-windows fuzz bench catalogue-sheet clean

# The program alone: a compiler, CMake, Ninja, make, libgcrypt and toml++'s
# headers are all it needs.
# Tests whose tools are missing are left out, each named once.
program:
	cmake --preset default -DVANTREL_WERROR=$(WERROR) -DVANTREL_REQUIRE_ALL_TESTS=OFF
	cmake --build --preset default --target heat_exchander_airflow_pressure_drop

run: program
	./$(PROGRAM)

# The program with every test: a tool that some test needs and that is
# missing stops the configure, so that nothing is silently left out.
build:
	cmake --preset default -DVANTREL_WERROR=$(WERROR) -DVANTREL_REQUIRE_ALL_TESTS=ON
	cmake --build --preset default

test: build
	ctest --preset default

# Records the expected output of tests/dialogues/$(NAME).in with the default
# build and prints it: read every line before committing it.
record-dialogue:
	@test -n "$(NAME)" || { echo "usage: make record-dialogue NAME=x (runs the program on tests/dialogues/x.in)" >&2; exit 2; }
	@test -f "tests/dialogues/$(NAME).in" || { echo "no tests/dialogues/$(NAME).in: write the operator's input there first" >&2; exit 2; }
	@$(MAKE) --no-print-directory program
	tests/record_dialogue.sh $(PROGRAM) $(NAME)
	@cat -v "tests/dialogues/$(NAME).out"
	@echo "== tests/dialogues/$(NAME).out recorded (shown above, ^M a carriage return): read every line before committing it"

# Records every dialogue again (after a change to the catalogue or to what
# the program prints) and shows what changed in the expected outputs.
record-dialogues:
	@$(MAKE) --no-print-directory program
	tests/record_dialogue.sh $(PROGRAM) $(patsubst tests/dialogues/%.in,%,$(wildcard tests/dialogues/*.in))
	@git --no-pager diff --stat -- tests/dialogues
	@git --no-pager diff -- 'tests/dialogues/*.out'
	@echo "== every dialogue recorded again; the changes are shown above: read every changed line before committing"

# The C++ sources of the work tree, committed or not (ignored files aside).
SOURCES = { git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h'; } | sort -u

format:
	$(SOURCES) | xargs clang-format -i

format-check:
	$(SOURCES) | xargs clang-format --dry-run --Werror

sanitize:
	cmake --preset sanitize -DVANTREL_REQUIRE_ALL_TESTS=ON
	cmake --build --preset sanitize
	ctest --preset sanitize

# The static checks of .clang-tidy over every source the default build
# compiles (the compile commands say how); any finding fails.
tidy: build
	run-clang-tidy-14 -p build/default -quiet '$(CURDIR)/(?!build/).*'

# The Windows console executable, cross-compiled with MinGW-w64.
windows:
	cmake --preset windows -DVANTREL_WERROR=$(WERROR) -DVANTREL_REQUIRE_ALL_TESTS=OFF
	cmake --build --preset windows --target heat_exchander_airflow_pressure_drop

# Its unit tests, and the dialogue, record and screen tests of the default
# build run against it, under Wine, in a Wine configuration of their own in
# the build folder (tests/start_wine.sh), whose server is stopped at the
# end. The Windows build has no MPFR: the Linux build's MPFR tests first
# write the tables of correctly rounded ln and e^ that its tests read.
WINE_PREFIX := $(CURDIR)/build/wine
WINE_ENVIRONMENT := WINEPREFIX=$(WINE_PREFIX) WINEDEBUG=-all
test-windows:
	cmake --preset windows -DVANTREL_WERROR=$(WERROR) -DVANTREL_REQUIRE_ALL_TESTS=ON
	cmake --build --preset windows
	cmake --preset default -DVANTREL_WERROR=$(WERROR) -DVANTREL_REQUIRE_ALL_TESTS=ON \
	    -DVANTREL_WINDOWS_EXE=$(WINDOWS_EXE)
	cmake --build --preset default
	VANTREL_CR_MATH_TABLES=$(CURDIR)/build/windows build/default/vantrel_test --gtest_brief=1 \
	    --gtest_filter=CrMath.CorrectlyRoundedOnEveryArgumentTheCatalogueCanProduce:CrMath.CorrectlyRoundedOnEveryPublishedHardToRoundArgument
	tests/start_wine.sh $(WINE_PREFIX)
	$(WINE_ENVIRONMENT) ctest --preset windows && $(WINE_ENVIRONMENT) ctest --preset windows-dialogue; \
	    status=$$?; $(WINE_ENVIRONMENT) wineserver -k; exit $$status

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
	cp tests/dialogues/*.in build/fuzz/dialogue_fuzz.corpus/
	$(call run_fuzzer,dialogue_fuzz,)
	$(call run_fuzzer,number_fuzz,-dict=fuzz/number.dict -max_len=64)

# Speed and memory figures against the cost of the program's own I/O.
bench:
	bench/run.sh

# The catalogue for review: build/catalogue/catalogue.csv and, drawn by
# gnuplot (Debian package gnuplot-nox), build/catalogue/catalogue.pdf.
# gnuplot ends with status 0 even when the PDF could not be written whole
# (a full disk), so the PDF's end is checked: a whole PDF ends in %%EOF.
catalogue-sheet: build
	mkdir -p build/catalogue
	rm -f build/catalogue/catalogue.pdf
	build/default/catalogue/catalogue_sheet build/catalogue
	cd build/catalogue && gnuplot catalogue.gp
	@tail -c 16 build/catalogue/catalogue.pdf | grep -q '%%EOF' || \
	    { echo "catalogue-sheet: build/catalogue/catalogue.pdf was not written whole" >&2; exit 1; }
	@if command -v pdfinfo >/dev/null; then pdfinfo build/catalogue/catalogue.pdf | grep '^Pages:'; fi

clean:
	rm -rf build
