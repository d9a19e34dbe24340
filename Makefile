# Thin wrapper over the CMake presets (see CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test clang bench clean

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

# Micro-benchmarks of the formatting, then the whole program against the
# plain getc/printf/atof build (bench/compare.py --help for its options).
bench:
	cmake --workflow --preset bench >/dev/null
	./build/bench/bench/calc_bench --benchmark_color=false
	python3 bench/compare.py

clean:
	rm -rf build
