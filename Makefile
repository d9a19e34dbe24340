# Thin wrapper over the CMake presets (see CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test clang asan memcheck fuzz bench package package-check install format format-check clean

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

# The whole suite built with clang++ under AddressSanitizer and UBSan.
asan:
	cmake --workflow --preset asan

# The end-to-end cases under valgrind memcheck, and the memory bound.
memcheck:
	cmake --workflow --preset memcheck

# Builds the fuzz target, replays the regression inputs and the seeds, then
# fuzzes for FUZZ_SECONDS (new inputs go to build/fuzz/corpus).
FUZZ_SECONDS ?= 60
fuzz:
	cmake --workflow --preset fuzz
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/fuzz_calc -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -timeout=10 -artifact_prefix=build/fuzz/ -print_final_stats=1 \
	  build/fuzz/corpus fuzz/corpus

# Micro-benchmarks of the formatting, then the whole program against the
# plain getc/printf/atof build (bench/compare.py --help for its options).
bench:
	cmake --workflow --preset bench >/dev/null
	./build/bench/bench/calc_bench
	python3 bench/compare.py

# The .deb and the .tar.gz, in build/release.
package: all
	cd build/release && cpack

# lintian must find no error and no warning in the .deb.
package-check: package
	lintian --fail-on error,warning build/release/*.deb

# Installs under PREFIX (default /usr/local).
PREFIX ?= /usr/local
install: all
	cmake --install build/release --prefix $(PREFIX)

SOURCES = src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp bench/*.cpp

format:
	clang-format -i $(SOURCES)

# Fails when a file is not as clang-format would write it.
format-check:
	clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf build
