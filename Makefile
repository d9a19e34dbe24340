# Thin wrapper over the CMake presets (see CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test clang clean

all:
	cmake --preset release >/dev/null
	cmake --build --preset release

# Builds the program and starts it on this terminal.
run: all
	./build/release/postfix_nortation_calc

# Builds everything with warnings as errors and runs every test.
test:
	cmake --workflow --preset ci

# The same with clang++.
clang:
	cmake --workflow --preset clang

clean:
	rm -rf build
