# Thin wrapper: every target does its own set-up on a fresh Debian machine.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
EXAMPLE ?= examples/balanced-notrump.lua

# GUI tests need an X display; use a virtual one when there is none.
ifeq ($(strip $(DISPLAY)),)
  XRUN := xvfb-run -a -s "-screen 0 1280x1024x24"
else
  XRUN :=
endif

.PHONY: all deps build asan-build run test test-release test-asan bench clean

all: build

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/shufflon -n 10 $(EXAMPLE)

test-release: build
	cd $(BUILD) && $(XRUN) ctest --output-on-failure -j $(JOBS)

test-asan: asan-build
	cd $(ASAN_BUILD) && $(XRUN) ctest --output-on-failure -j $(JOBS)

test: test-release test-asan

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
