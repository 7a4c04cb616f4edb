# Thin front for CMake/CTest: `make`, `make test`, `make run`. Each first
# installs the Debian packages it needs that are missing (tools/setup.sh):
# those of the program, and for `make test` those of the tests too.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
SETUP = build
test: SETUP = test

.PHONY: all configure test run clean install bench format

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@tools/setup.sh $(SETUP)
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)
	@# A folder configured before GoogleTest was there gets the tests now.
	@test $(SETUP) != test || grep -q '^QUILLBARROW_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DQUILLBARROW_TESTS=ON

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: all
	tools/make-demo.sh $(BUILD)
	cd $(BUILD)/demo && env QUILLBARROW_LPT1=$(CURDIR)/$(BUILD)/demo/printer.txt $(CURDIR)/$(BUILD)/quillbarrow

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

bench: all
	tools/bench.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
