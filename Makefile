# The project's commands, each over a CMake preset (CMakePresets.json).
MAKEFLAGS += --no-print-directory
.PHONY: all run test check workflow fresh-test clang asan memcheck fuzz bench package \
        package-check package-reproducible package-windows ports wasm dist install uninstall \
        exactness man \
        web web-serve web-test web-bench scorm scorm-test format format-check clean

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

# What each command needs, its prerequisites' included: groups of
# cmake/debian-packages and configure presets, whose packages they name.
needs.all = toolchain
needs.run = $(needs.all)
needs.test = toolchain test
needs.check = $(needs.test)
needs.clang = $(needs.test) clang
needs.asan = $(needs.test) asan
needs.memcheck = $(needs.test) memcheck
needs.fuzz = toolchain fuzz
needs.bench = toolchain bench
needs.workflow = $(needs.test) $(PRESET)
needs.ports = $(needs.test) ports
needs.exactness = $(needs.test)
needs.wasm = toolchain wasm
needs.web = $(needs.wasm) web
needs.web-serve = $(needs.web) serve
needs.web-summary = bundle
needs.scorm = $(needs.web) scorm
needs.scorm-test = $(needs.scorm) $(needs.web-summary) page
needs.web-test = $(needs.scorm) $(needs.web-summary) test page
needs.web-bench = $(needs.web) page
needs.man = man
needs.package = $(needs.all) package
needs.package-check = $(needs.package) package-check
needs.package-reproducible = $(needs.package)
needs.package-windows = toolchain mingw
needs.dist = dist
needs.fresh-test = fresh
needs.install = $(needs.all)
needs.format = format
needs.format-check = format
# The first recipe of a command installs what all of the goals given need
# (cmake/setup.sh), so that a user who cannot install is told every package
# at once; it also stops, with what to do, at a build folder it cannot
# write. NOBUILD is the same for the commands that write no build folder.
GOAL_NEEDS = $(foreach goal,$(or $(MAKECMDGOALS),all),$(needs.$(goal)))
SETUP = @sh cmake/setup.sh $(GOAL_NEEDS) $(needs.$@)
NOBUILD = @sh cmake/setup.sh --no-build $(GOAL_NEEDS) $(needs.$@)

# cmake on the folder of preset $(1): a folder whose last configure found no
# compiler is configured afresh, as it kept what it found then (no
# optimisation flags); two commands at once take turns at one folder
# (flock, where there is one); make's jobserver flags, which the build's own
# make cannot use, are not passed on.
FLOCK := $(if $(shell command -v flock 2>/dev/null),flock)
fresh = $(if $(wildcard build/$(1)/CMakeCache.txt),$(if $(wildcard \
	build/$(1)/CMakeFiles/Makefile.cmake),,--fresh))
on = mkdir -p build && MAKEFLAGS= $(if $(FLOCK),flock build/.$(1).lock) cmake
configure = $(call on,$(1)) --preset $(1) $(call fresh,$(1)) >/dev/null
build = $(call on,$(1)) --build --preset $(1)
workflow = $(call on,$(1)) --workflow --preset $(1) $(call fresh,$(1))

all:
	$(SETUP)
	$(call configure,release)
	$(call build,release)

# Builds the program and starts it on this terminal. What the build says
# goes to stderr: stdout is the calculator's alone.
run:
	@$(MAKE) all >&2
	@./build/release/postfix_nortation_calc

# Builds everything with warnings as errors and runs every test.
test:
	$(SETUP)
	$(call workflow,ci)
check: test

# The same with clang++.
clang:
	$(SETUP)
	$(call workflow,clang)

# The whole suite built with clang++ under AddressSanitizer and UBSan.
asan:
	$(SETUP)
	$(call workflow,asan)

# The end-to-end cases under valgrind memcheck, and the memory bound.
memcheck:
	$(SETUP)
	$(call workflow,memcheck)

# Builds the fuzz target, replays the regression inputs and the seeds, then
# fuzzes for FUZZ_SECONDS (new inputs go to build/fuzz/corpus).
FUZZ_SECONDS ?= 60
fuzz:
	$(SETUP)
	$(call workflow,fuzz)
	mkdir -p build/fuzz/corpus
	./build/fuzz/fuzz/fuzz_calc -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  -timeout=10 -artifact_prefix=build/fuzz/ -print_final_stats=1 \
	  build/fuzz/corpus fuzz/corpus

# Micro-benchmarks of the formatting, then the whole program against the
# plain getc/printf/atof build (bench/compare.py --help for its options).
bench:
	$(SETUP)
	$(call workflow,bench) >/dev/null
	./build/bench/bench/calc_bench
	python3 bench/compare.py

# One preset's configure, build and tests: make workflow PRESET=mingw
workflow:
	@[ -n "$(PRESET)" ] || { echo "usage: make workflow PRESET=NAME" >&2; exit 2; }
	$(SETUP)
	$(call workflow,$(PRESET))

# The whole suite on every other system (the presets that inherit "port"),
# each compared with the x86-64 build.
ports: test
	for p in $$(cmake -P cmake/presets.cmake); do \
	  $(MAKE) workflow PRESET=$$p || exit 1; done

# The console program as WebAssembly: node build/wasm/postfix_nortation_calc.js
wasm:
	$(SETUP)
	$(call configure,wasm)
	$(call build,wasm) --target postfix_nortation_calc

# The web page in build/web: open build/web/index.html, or serve it. Its
# modules, web/page.js and what it imports, and the program are bundled
# into build/web/page.js, one classic script that a file: page can load
# (the program's streams require fs only under Node.js); the worker that
# runs the program, web/worker.js bundled with it, goes into it as text.
# The class summary beside it, web/summary.js and its modules, is bundled
# into build/web/summary.js: open build/web/summary.html.
web:
	$(SETUP) toolchain wasm web
	cmake --preset wasm $(call fresh,wasm) >/dev/null
	cmake --build --preset wasm --target calc_web
	rm -rf build/web && mkdir -p build/web
	cp web/index.html web/summary.html web/style.css build/web/
	esbuild web/worker.js --bundle --format=iife --target=es2020 \
	  --alias:calc_web=./build/wasm/calc_web.js --external:fs \
	  --log-level=warning --outfile=build/wasm/calc_worker.txt
	esbuild web/page.js --bundle --format=iife --target=es2020 \
	  --alias:calc_web=./build/wasm/calc_web.js --external:fs \
	  --alias:calc_worker=./build/wasm/calc_worker.txt --loader:.txt=text \
	  --log-level=warning \
	  --outfile=build/web/page.js
	esbuild web/summary.js --bundle --format=iife --target=es2020 \
	  --log-level=warning --outfile=build/web/summary.js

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
# In Chromium, summary.html given results files that the page saved, and the
# package inside a SCORM 1.2 run-time (the harness:
# web/tests/scorm-harness.html, scorm-again's API at window.API), each step
# answered as the native program prints it.
scorm-test: scorm
	$(SETUP) test page scorm
	cmake --preset ci $(call fresh,ci) >/dev/null
	cmake --build --preset ci --target postfix_nortation_calc
	cd web && npm ci --no-audit --no-fund
	cd web && $(WEB_NATIVE) node --test tests/lms.test.mjs \
	  tests/results.test.mjs tests/scorm-package.test.mjs \
	  tests/summary.test.mjs tests/scorm.test.mjs

# The manual page, as man shows it.
man:
	$(NOBUILD)
	@man ./doc/postfix_nortation_calc.1

# Serves build/web on http://127.0.0.1:$(WEB_PORT)/ until Ctrl-C.
WEB_PORT ?= 8000
web-serve: web
	$(SETUP)
	@python3 -c 'import socket, sys; s = socket.socket(); \
	  s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1); \
	  s.bind(("127.0.0.1", int(sys.argv[1])))' "$(WEB_PORT)" 2>/dev/null || \
	  { echo "cannot serve on port $(WEB_PORT) (taken?): choose another," \
	    "make web-serve WEB_PORT=8001" >&2; exit 2; }
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory build/web

# The page in headless Chromium, driven by Playwright, against the native
# program and its scanner (installs playwright-core and axe-core, at the
# versions of web/package-lock.json, into web/node_modules).
WEB_NATIVE = CALC_EXE=../build/ci/postfix_nortation_calc \
             CALC_SCAN=../build/ci/tests/calc_scan
web-test: web scorm
	$(SETUP) test page
	cmake --preset ci $(call fresh,ci) >/dev/null
	cmake --build --preset ci --target postfix_nortation_calc calc_scan
	cd web && npm ci --no-audit --no-fund
	cd web && $(WEB_NATIVE) npm test

# The fast number paths against the C library in full: 10^8 doubles through
# put_g and snprintf, 10^7 number tokens through to_double and strtod.
exactness:
	$(SETUP)
	$(call configure,ci)
	$(call build,ci) --target calc_exactness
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
# dpkg-shlibdeps: without the C runtime there, it is no package of this
# system's.
DEB_RUNTIMES = libc6
package: all
	$(SETUP)
	cd build/release && MAKEFLAGS= cpack
	@depends=$$(dpkg-deb -f build/release/*.deb Depends); \
	for lib in $(DEB_RUNTIMES); do case "$$depends," in *"$$lib"[\ ,]*) ;; \
	  *) echo "the .deb does not depend on $$lib (Depends: $$depends)" >&2; \
	     exit 1 ;; esac; done; echo "Depends: $$depends"

# lintian must find no error and no warning in the .deb, and the program,
# built and packaged, must have every hardening feature that Debian 12 gives
# its own packages (control-flow integrity is not among them).
package-check: package
	$(SETUP)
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
	$(SETUP)
	$(call configure,mingw)
	$(call build,mingw) --target postfix_nortation_calc
	cd build/mingw && MAKEFLAGS= cpack

# The source release of the last commit: build/postfix-nortation-calc-VERSION.tar.gz.
# It is made from git's record of the commit; an unpacked release is
# already one.
DIST = build/postfix-nortation-calc-$(VERSION).tar
dist:
	$(SETUP)
	@[ "$$(git rev-parse --show-toplevel 2>/dev/null)" = "$(CURDIR)" ] && \
	  git rev-parse -q --verify HEAD >/dev/null || { echo "make dist" \
	  "archives the last commit of a git clone, and this tree is none" \
	  "(a release tarball is already a source release)" >&2; exit 2; }
	git archive --format=tar --prefix=postfix-nortation-calc-$(VERSION)/ \
	  -o $(DIST) HEAD
	gzip -9nf $(DIST)
	@echo $(DIST).gz

# The README's commands on a fresh Debian 12 root (cmake/fresh_test.sh);
# mmdebstrap makes the root, which takes root and Debian's mirror.
fresh-test:
	@[ "$$(id -u)" = 0 ] || { echo "make fresh-test makes a Debian root" \
	  "with mmdebstrap, which takes root: sudo make fresh-test" >&2; exit 2; }
	$(NOBUILD)
	sh cmake/fresh_test.sh

# Installs under prefix (or PREFIX; default /usr/local), below DESTDIR if set;
# either may hold blanks. What it put in place is listed under the prefix
# (cmake/install.sh), so that make uninstall with the same prefix and
# DESTDIR removes it, after make clean and other installs too.
PREFIX ?= /usr/local
prefix ?= $(PREFIX)
# Through sudo in the user's own tree, the build made as root goes back to
# the user, whose next make would find it root's.
install: all
	@DESTDIR="$(DESTDIR)" sh cmake/install.sh install build/release "$(prefix)"
	@[ -z "$${SUDO_UID:-}" ] || [ "$$(ls -nd . | awk '{print $$3}')" != "$$SUDO_UID" ] || \
	  chown -R "$$SUDO_UID:$${SUDO_GID:-$$SUDO_UID}" build

# Removes what make install with the same prefix and DESTDIR put in place,
# and the directories it made once they are empty.
uninstall:
	@DESTDIR="$(DESTDIR)" sh cmake/install.sh uninstall "$(prefix)"

SOURCES = src/*.cpp src/*.h tests/*.cpp tests/*.h fuzz/*.cpp bench/*.cpp \
          web/*.cpp web/*.js wasm/*.js web/tests/*.mjs web/tests/unit/*.mjs

format:
	$(NOBUILD)
	clang-format -i $(SOURCES)

# Fails when a file is not as clang-format would write it.
format-check:
	$(NOBUILD)
	clang-format --dry-run -Werror $(SOURCES)

clean:
	@rm -rf build 2>/dev/null || { echo "cannot remove all of build/" \
	  "(made by an install as root?): sudo rm -rf build" >&2; exit 2; }
