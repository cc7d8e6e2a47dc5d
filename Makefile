# Thin wrapper over the CMake presets, so that a fresh clone needs one command.
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF

.PHONY: build run test sanitize windows test-windows package package-windows clean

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
# its configuration on first use; that is done here, before any test runs.
test-windows: windows build
	WINEDEBUG=-all wineboot --init
	ctest --preset windows
	ctest --preset windows-dialogue

package: build
	cd build/default && cpack

package-windows: windows
	cd build/windows && cpack

clean:
	rm -rf build
