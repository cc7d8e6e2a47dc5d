# Thin wrapper over the CMake presets, so that a fresh clone needs one command.
# WERROR=ON turns compiler warnings into errors (CI does).
WERROR ?= OFF

.PHONY: build run test sanitize clean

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

clean:
	rm -rf build
