# The two commands of the README: `make run` and `make test`. Both install what is missing
# (Debian or Ubuntu), build, and then open the program or run every test.

BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES = cmake make g++ qt6-base-dev libgl-dev fonts-dejavu-core

.PHONY: all deps configure build run test format clean

all: build

deps:
	@./tools/install-packages $(PACKAGES)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

run: build
	$(BUILD)/bin/kinsmith check $(BUILD)/bin/default.stm

test: build
	ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
