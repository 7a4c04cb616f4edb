# SPDX-License-Identifier: MIT
# Thin front for CMake/CTest: `make`, `make test`, `make run`, `make install`
# and `make uninstall`. The first four first install the Debian packages they
# need that are missing (tools/setup.sh): those of the program, and for
# `make test` those of the tests too.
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

.PHONY: all configure test run clean install uninstall bench format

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

clean:
	rm -rf $(BUILD)
