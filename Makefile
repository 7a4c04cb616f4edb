# Thin front for CMake/CTest: `make`, `make test`, `make run`.
BUILD ?= build
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all configure test run clean install bench format

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS)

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
