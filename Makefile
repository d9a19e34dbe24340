# Thin wrapper over the CMake presets (see CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test check workflow fresh-test clang asan memcheck fuzz bench package \
        package-check package-reproducible package-windows ports wasm dist install uninstall \
        exactness \
        web web-serve web-test web-bench format format-check clean

VERSION := $(shell sed -n 's/^project.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# Packages carry the time of the last commit (or of the changelog outside a
# git tree), so that two builds of one commit give the same bytes.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null || \
                       date -r doc/changelog +%s)
export SOURCE_DATE_EPOCH

# As many build and test jobs as this machine lets the build use (nproc
# follows taskset and the cgroup's limit). Run without make, a preset takes
# them from the same two variables, or runs one job at a time.
ifndef JOBS
JOBS := $(shell nproc 2>/dev/null || getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
endif
export CMAKE_BUILD_PARALLEL_LEVEL ?= $(JOBS)
export CTEST_PARALLEL_LEVEL ?= $(JOBS)

all:
	@for tool in g++ cmake; do command -v $$tool >/dev/null || { \
	  echo "needs g++ and CMake 3.25 (Debian: apt-get install g++ cmake make)" >&2; \
	  exit 1; }; done
	cmake --preset release >/dev/null
	cmake --build --preset release

# Builds the program and starts it on this terminal. What the build says
# goes to stderr: stdout is the calculator's alone.
run:
	@$(MAKE) all >&2
	@./build/release/postfix_nortation_calc

# Installs what the tests need and is missing (cmake/setup.sh), then builds
# everything with warnings as errors and runs every test.
test:
	@sh cmake/setup.sh toolchain test
	cmake --workflow --preset ci
check: test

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

# One preset's configure, build and tests: make workflow PRESET=mingw
workflow:
	cmake --workflow --preset $(PRESET)

# The whole suite on every other system (the presets that inherit "port"),
# each compared with the x86-64 build.
PORTS := $(shell python3 cmake/ports.py)
ports: test
	for p in $(PORTS); do cmake --workflow --preset $$p || exit 1; done

# The console program as WebAssembly: node build/wasm/postfix_nortation_calc.js
wasm:
	cmake --preset wasm >/dev/null
	cmake --build --preset wasm --target postfix_nortation_calc

# The web page in build/web: open build/web/index.html, or serve it.
WEB_FILES = web/index.html web/program.js web/captions.js web/predict.js \
	web/expression.js web/levels.js web/draw.js web/page.js web/style.css
web:
	cmake --preset wasm >/dev/null
	cmake --build --preset wasm --target calc_web
	mkdir -p build/web
	cp $(WEB_FILES) build/wasm/calc_web.js build/web/

# Serves build/web on http://127.0.0.1:$(WEB_PORT)/ until Ctrl-C.
WEB_PORT ?= 8000
web-serve: web
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# The page in headless Chromium, driven by Playwright, against the native
# program and its scanner (needs chromium and npm; installs playwright-core
# and axe-core from web/).
WEB_NATIVE = CALC_EXE=../build/ci/postfix_nortation_calc \
             CALC_SCAN=../build/ci/tests/calc_scan
web-test: web
	cmake --preset ci >/dev/null
	cmake --build --preset ci --target postfix_nortation_calc calc_scan
	cd web && npm ci --no-audit --no-fund
	cd web && $(WEB_NATIVE) npm test

# The fast number paths against the C library in full: 10^8 doubles through
# put_g and snprintf, 10^7 number tokens through to_double and strtod.
exactness:
	cmake --preset ci >/dev/null
	cmake --build --preset ci --target calc_exactness
	./build/ci/tests/calc_exactness 1

# The page's speed in headless Chromium: typed lines at 100, 1,000 and
# 10,000, a 10,000-line paste, a 1 MB file; it prints, it asserts nothing.
web-bench: web
	cd web && npm ci --no-audit --no-fund
	cd web && node tests/bench.mjs

# The .deb and the .tar.gz, in build/release.
package: all
	cd build/release && cpack

# lintian must find no error and no warning in the .deb, and the program,
# built and packaged, must have every hardening feature that Debian 12 gives
# its own packages (control-flow integrity is not among them).
package-check: package
	lintian --fail-on error,warning build/release/*.deb
	rm -rf build/release/deb-root
	dpkg-deb -x build/release/*.deb build/release/deb-root
	hardening-check --nocfprotection build/release/postfix_nortation_calc \
	  build/release/deb-root/usr/bin/postfix_nortation_calc

# Two package builds from scratch must give the same bytes.
package-reproducible: package
	rm -rf build/repro && mkdir -p build/repro
	cp build/release/*.deb build/release/*.tar.gz build/repro/
	rm -rf build/release
	$(MAKE) package >/dev/null
	for f in build/repro/*; do cmp "$$f" "build/release/$${f##*/}" || exit 1; done
	@echo "packages: reproducible"

# The Windows .zip (a static .exe, the README and the licence), in build/mingw.
package-windows:
	cmake --preset mingw >/dev/null
	cmake --build --preset mingw --target postfix_nortation_calc
	cd build/mingw && cpack

# The source release of the last commit: build/postfix-nortation-calc-VERSION.tar.gz
dist:
	mkdir -p build
	git archive --format=tar --prefix=postfix-nortation-calc-$(VERSION)/ HEAD | \
	  gzip -9n >build/postfix-nortation-calc-$(VERSION).tar.gz
	@echo build/postfix-nortation-calc-$(VERSION).tar.gz

# The README's two commands, make run and make test, on a fresh Debian 12
# root with only the toolchain and git (as root; needs mmdebstrap).
fresh-test:
	sh cmake/fresh_test.sh

# Installs under prefix (or PREFIX; default /usr/local), below DESTDIR if set;
# either may hold blanks. .installed lists what was put in place; it is kept
# outside build/, so that make uninstall works after make clean.
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
install: all
	DESTDIR="$(DESTDIR)" sh cmake/install.sh install build/release "$(prefix)" .installed

# Removes what the last install put in place, where it put it, and the
# directories it made once they are empty.
uninstall:
	sh cmake/install.sh uninstall .installed

SOURCES = src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp bench/*.cpp \
          web/*.cpp web/*.js wasm/*.js web/tests/*.mjs

format:
	clang-format -i $(SOURCES)

# Fails when a file is not as clang-format would write it.
format-check:
	clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf build
