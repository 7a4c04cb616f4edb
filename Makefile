# SPDX-License-Identifier: MIT
# Thin front for CMake/CTest: `make`, `make test`, `make run`, `make install`
# and `make uninstall`. The first four first install the Debian packages they
# need that are missing (tools/setup.sh): those of the program, and for
# `make test` those of the tests too.
# Each step of CI is a target of its own (format-check, shellcheck, pyflakes,
# test, tidy, dist, O0, asan, fuzz); `make ci` runs them all in CI's order.
# They expect CI's tools (`tools/setup.sh ci` installs what is missing).
# This is the developer's front: its builds treat warnings as errors
# (WERROR=OFF to not). A packager calls cmake directly, where they are not.
BUILD ?= build
PREFIX ?= /usr/local
DESTDIR ?=
WERROR ?= ON
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
SETUP = build
test: SETUP = test

.PHONY: all configure test run clean install uninstall bench format \
	format-check shellcheck pyflakes tidy dist O0 asan fuzz ci

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@tools/setup.sh $(SETUP)
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DQUILLBARROW_WERROR=$(WERROR) $(CMAKE_FLAGS)
	@# A folder configured before GoogleTest was there gets the tests now, and
	@# one configured with another WERROR gets this one.
	@test $(SETUP) != test || grep -q '^QUILLBARROW_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DQUILLBARROW_TESTS=ON
	@grep -q '^QUILLBARROW_WERROR:BOOL=$(WERROR)$$' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DQUILLBARROW_WERROR=$(WERROR)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	tools/make-demo.sh $(BUILD)
	cd $(BUILD)/demo && env QUILLBARROW_LPT1=$(CURDIR)/$(BUILD)/demo/printer.txt $(CURDIR)/$(BUILD)/quillbarrow

install: all
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what the last `make install` put in place (under its DESTDIR).
uninstall:
	DESTDIR='$(DESTDIR)' cmake --build $(BUILD) --target uninstall

bench: all
	tools/bench.sh $(BUILD)

format:
	clang-format -i $$(tools/cxx-files.sh)

format-check:
	@files=$$(tools/cxx-files.sh); echo "$$(echo "$$files" | wc -l) files"; \
	clang-format --dry-run --Werror $$files

# Every shell script and every Python file of the project (tracked ones in a
# checkout), so that a new one is checked without being named here.
shellcheck:
	shellcheck $$(tools/project-files.sh | grep -E '\.sh$$|^\.ci/run$$')

pyflakes:
	pyflakes3 $$(tools/project-files.sh | grep -E '\.py$$')

# clang-tidy over the program's sources, compiled as $(BUILD) compiles them.
tidy:
	tools/tidy.sh $(BUILD)

# The distribution's build, its unit tests, install and uninstall.
dist:
	tools/dist-build.sh build-dist

# At -O0 with no build type of ours every inline function of the standard
# headers stays a call: the program must still need no C++ run-time library.
O0:
	rm -rf build-O0
	CXXFLAGS=-O0 cmake -S . -B build-O0 -DCMAKE_BUILD_TYPE=None -DQUILLBARROW_WERROR=ON \
	    -DQUILLBARROW_E2E=OFF >/dev/null
	cmake --build build-O0 -j $(JOBS) --target quillbarrow
	cd build-O0 && ctest --output-on-failure -R '^needed$$'

# Unit and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	tools/sanitize.sh build-sanitize

FUZZ_SECONDS ?= 15
fuzz:
	tools/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# What .ci/run does after the set-up, one step after another; the stress
# cases at their full counts, the tests four at a time (timing-sensitive).
ci:
	@echo "== formatting"
	@$(MAKE) --no-print-directory format-check
	@echo "== shellcheck over every shell script"
	@$(MAKE) --no-print-directory shellcheck
	@echo "== pyflakes over the Python tests and tools"
	@$(MAKE) --no-print-directory pyflakes
	@echo "== make test (the stress cases at their full counts)"
	@QUILL_STRESS_TRIES=all $(MAKE) --no-print-directory test JOBS=4
	@echo "== clang-tidy (bugprone, performance, the analyzer) over the program's sources"
	@$(MAKE) --no-print-directory tidy
	@echo "== build with the distribution's flags (dpkg-buildflags, hardening=+all)"
	@$(MAKE) --no-print-directory dist
	@echo "== -O0: no C++ library where nothing is inlined"
	@$(MAKE) --no-print-directory O0
	@echo "== unit and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
	@$(MAKE) --no-print-directory asan
	@echo "== fuzzing (clang)"
	@$(MAKE) --no-print-directory fuzz
	@echo "== ci: every step passed"

# The developer's build and the CI steps' own build folders.
clean:
	rm -rf $(BUILD) build-dist build-O0 build-sanitize build-fuzz
