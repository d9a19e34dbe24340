# Thin wrapper over the CMake presets (see CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test check workflow fresh-test clang asan memcheck fuzz bench package \
        package-check package-reproducible package-windows ports wasm dist install uninstall \
        exactness man \
        web web-serve web-test web-bench web-summary scorm scorm-test format format-check clean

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

# Each target first installs what it needs and the machine lacks: the
# groups of cmake/debian-packages and the presets' packages that it names
# (cmake/setup.sh), as root with apt-get, otherwise through sudo, or it stops
# with one line naming the packages and the command that installs them.
SETUP = @sh cmake/setup.sh

# A build folder whose last configure stopped short (its compiler missing,
# say) keeps what it found then, such as no optimisation flags: once the
# compiler is there, it is configured afresh.
fresh = $(if $(wildcard build/$(1)/CMakeCache.txt),$(if $(wildcard \
	build/$(1)/CMakeFiles/Makefile.cmake),,--fresh))

all:
	$(SETUP) toolchain
	cmake --preset release $(call fresh,release) >/dev/null
	cmake --build --preset release

# Builds the program and starts it on this terminal. What the build says
# goes to stderr: stdout is the calculator's alone.
run:
	@$(MAKE) all >&2
	@./build/release/postfix_nortation_calc

# Installs what the tests need and is missing (cmake/setup.sh), then builds
# everything with warnings as errors and runs every test.
test:
	$(SETUP) toolchain test
	cmake --workflow --preset ci $(call fresh,ci)
check: test

# The same with clang++.
clang:
	$(SETUP) toolchain test clang
	cmake --workflow --preset clang $(call fresh,clang)

# The whole suite built with clang++ under AddressSanitizer and UBSan.
asan:
	$(SETUP) toolchain test asan
	cmake --workflow --preset asan $(call fresh,asan)

# The end-to-end cases under valgrind memcheck, and the memory bound.
memcheck:
	$(SETUP) toolchain test memcheck
	cmake --workflow --preset memcheck $(call fresh,memcheck)

# Builds the fuzz target, replays the regression inputs and the seeds, then
# fuzzes for FUZZ_SECONDS (new inputs go to build/fuzz/corpus).
FUZZ_SECONDS ?= 60
fuzz:
	$(SETUP) toolchain fuzz
	cmake --workflow --preset fuzz $(call fresh,fuzz)
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/fuzz_calc -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -timeout=10 -artifact_prefix=build/fuzz/ -print_final_stats=1 \
	  build/fuzz/corpus fuzz/corpus

# Micro-benchmarks of the formatting, then the whole program against the
# plain getc/printf/atof build (bench/compare.py --help for its options).
bench:
	$(SETUP) toolchain bench
	cmake --workflow --preset bench $(call fresh,bench) >/dev/null
	./build/bench/bench/calc_bench
	python3 bench/compare.py

# One preset's configure, build and tests: make workflow PRESET=mingw
workflow:
	@[ -n "$(PRESET)" ] || { echo "usage: make workflow PRESET=NAME" >&2; exit 2; }
	$(SETUP) toolchain test $(PRESET)
	cmake --workflow --preset $(PRESET) $(call fresh,$(PRESET))

# The whole suite on every other system (the presets that inherit "port"),
# each compared with the x86-64 build.
ports: test
	$(SETUP) ports
	for p in $$(cmake -P cmake/presets.cmake); do \
	  $(MAKE) workflow PRESET=$$p || exit 1; done

# The console program as WebAssembly: node build/wasm/postfix_nortation_calc.js
wasm:
	$(SETUP) toolchain wasm
	cmake --preset wasm $(call fresh,wasm) >/dev/null
	cmake --build --preset wasm --target postfix_nortation_calc

# The web page in build/web: open build/web/index.html, or serve it. Its
# modules, web/page.js and what it imports, and the program are bundled
# into build/web/page.js, one classic script that a file: page can load
# (the program's streams require fs only under Node.js); the worker that
# runs the program, web/worker.js bundled with it, goes into it as text.
web:
	$(SETUP) toolchain wasm web
	cmake --preset wasm $(call fresh,wasm) >/dev/null
	cmake --build --preset wasm --target calc_web
	rm -rf build/web && mkdir -p build/web
	cp web/index.html web/style.css build/web/
	esbuild web/worker.js --bundle --format=iife --target=es2020 \
	  --alias:calc_web=./build/wasm/calc_web.js --external:fs \
	  --log-level=warning --outfile=build/wasm/calc_worker.txt
	esbuild web/page.js --bundle --format=iife --target=es2020 \
	  --alias:calc_web=./build/wasm/calc_web.js --external:fs \
	  --alias:calc_worker=./build/wasm/calc_worker.txt --loader:.txt=text \
	  --log-level=warning \
	  --outfile=build/web/page.js

# The class summary beside the page, bundled so that it opens from disk:
# open build/web/summary.html.
web-summary:
	$(SETUP) bundle
	mkdir -p build/web
	esbuild web/summary.js --bundle --format=iife --target=es2020 \
	  --log-level=warning --outfile=build/web/summary.js
	cp web/summary.html build/web/

# The page as a SCORM 1.2 package for a course's LMS:
# build/scorm/postfix-calc-scorm12.zip. SET=L-SEED gives the class one set,
# LEVEL=L each learner a set of that level; PASS is the pass mark (default 80).
SCORM_ZIP = build/scorm/postfix-calc-scorm12.zip
PASS ?= 80
scorm: web
	$(SETUP) scorm
	sh cmake/scorm_package.sh build/web $(SCORM_ZIP) "$(SET)" "$(LEVEL)" "$(PASS)"

# The package's manifest and the LMS reporter, in Node (against scorm-again's
# SCORM 1.2 run-time), and the class summary's reading of results files.
# summary.html in Chromium, and the package inside a SCORM 1.2 run-time (the
# harness: web/tests/scorm-harness.html, scorm-again's API at window.API).
scorm-test: scorm web-summary
	$(SETUP) page scorm
	cd web && npm ci --no-audit --no-fund
	cd web && node --test tests/lms.test.mjs tests/results.test.mjs \
	  tests/scorm-package.test.mjs tests/summary.test.mjs tests/scorm.test.mjs

# The manual page, as man shows it.
man:
	$(SETUP) man
	@man ./doc/postfix_nortation_calc.1

# Serves build/web on http://127.0.0.1:$(WEB_PORT)/ until Ctrl-C.
WEB_PORT ?= 8000
web-serve: web
	$(SETUP) serve
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# The page in headless Chromium, driven by Playwright, against the native
# program and its scanner (installs playwright-core and axe-core, at the
# versions of web/package-lock.json, into web/node_modules).
WEB_NATIVE = CALC_EXE=../build/ci/postfix_nortation_calc \
             CALC_SCAN=../build/ci/tests/calc_scan
web-test: web web-summary scorm
	$(SETUP) test page
	cmake --preset ci $(call fresh,ci) >/dev/null
	cmake --build --preset ci --target postfix_nortation_calc calc_scan
	cd web && npm ci --no-audit --no-fund
	cd web && $(WEB_NATIVE) npm test

# The fast number paths against the C library in full: 10^8 doubles through
# put_g and snprintf, 10^7 number tokens through to_double and strtod.
exactness:
	$(SETUP) toolchain test
	cmake --preset ci $(call fresh,ci) >/dev/null
	cmake --build --preset ci --target calc_exactness
	./build/ci/tests/calc_exactness 1

# The page's speed in headless Chromium, beside the native program on the
# same 2 MiB file: its run, the longest main-thread task, a typed line at
# line 1,000 and 100,000, key and Stop latency during a run; it prints, it
# asserts nothing.
web-bench: web all
	$(SETUP) page
	cd web && npm ci --no-audit --no-fund
	cd web && node tests/bench.mjs

# The .deb and the .tar.gz, in build/release. The .deb's Depends come from
# dpkg-shlibdeps: without them it is not a package of this system's.
DEB_RUNTIMES = libc6 libgcc-s1 libstdc++6
package: all
	$(SETUP) package
	cd build/release && cpack
	@depends=$$(dpkg-deb -f build/release/*.deb Depends); \
	for lib in $(DEB_RUNTIMES); do case "$$depends," in *"$$lib"[\ ,]*) ;; \
	  *) echo "the .deb does not depend on $$lib (Depends: $$depends)" >&2; \
	     exit 1 ;; esac; done; echo "Depends: $$depends"

# lintian must find no error and no warning in the .deb, and the program,
# built and packaged, must have every hardening feature that Debian 12 gives
# its own packages (control-flow integrity is not among them).
package-check: package
	$(SETUP) package-check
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

# The Windows .zip (a static .exe, a readme for Windows and the licence), in
# build/mingw.
package-windows:
	$(SETUP) toolchain mingw
	cmake --preset mingw $(call fresh,mingw) >/dev/null
	cmake --build --preset mingw --target postfix_nortation_calc
	cd build/mingw && cpack

# The source release of the last commit: build/postfix-nortation-calc-VERSION.tar.gz
dist:
	$(SETUP) dist
	mkdir -p build
	git archive --format=tar --prefix=postfix-nortation-calc-$(VERSION)/ HEAD | \
	  gzip -9n >build/postfix-nortation-calc-$(VERSION).tar.gz
	@echo build/postfix-nortation-calc-$(VERSION).tar.gz

# The README's commands on a fresh Debian 12 root with only the toolchain
# and git (as root; needs Debian's mirror).
fresh-test:
	$(SETUP) fresh
	sh cmake/fresh_test.sh

# Installs under prefix (or PREFIX; default /usr/local), below DESTDIR if set;
# either may hold blanks. What it put in place is listed under the prefix
# (cmake/install.sh), so that make uninstall with the same prefix and
# DESTDIR removes it, after make clean and other installs too.
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
install: all
	DESTDIR="$(DESTDIR)" sh cmake/install.sh install build/release "$(prefix)"

# Removes what make install with the same prefix and DESTDIR put in place,
# and the directories it made once they are empty.
uninstall:
	DESTDIR="$(DESTDIR)" sh cmake/install.sh uninstall "$(prefix)"

SOURCES = src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp bench/*.cpp \
          web/*.cpp web/*.js wasm/*.js web/tests/*.mjs web/tests/unit/*.mjs

format:
	$(SETUP) format
	clang-format -i $(SOURCES)

# Fails when a file is not as clang-format would write it.
format-check:
	$(SETUP) format
	clang-format --dry-run -Werror $(SOURCES)

clean:
	rm -rf build
