# KORVEL Vestora — the two commands a newcomer needs: `make run` and `make test`.
# Every target installs what is missing first (scripts/bootstrap).

BUILD ?= build
JOBS ?= 2
SHELL := /bin/bash

.PHONY: all deps configure build run test test-host test-windows build-windows test-ui test-e2e bench fuzz clean

all: build

deps:
	@bash scripts/bootstrap

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Opens the application window (under Xvfb when there is no display).
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./$(BUILD)/korvel-vestora; \
	 else echo "Pas d'écran : lancement sous xvfb-run"; xvfb-run -a ./$(BUILD)/korvel-vestora; fi

test: build
	@$(MAKE) --no-print-directory test-host test-windows test-ui test-e2e

test-host:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The host core cross-built for Windows (mingw-w64) in its own folder, its
# tests run under wine; the dependencies are built once and kept there.
build-windows: deps
	@bash scripts/windows-build $(BUILD)/windows $(JOBS)

test-windows: build-windows
	@bash scripts/windows-test $(BUILD)/windows $(JOBS)

test-ui:
	cd ui && npx vitest run

# Browser tests: Chromium on the built interface and the real window.
test-e2e:
	@if [ -n "$$DISPLAY" ]; then cd ui && npx vitest run --config vitest.e2e.config.ts; \
	 else cd ui && xvfb-run -a npx vitest run --config vitest.e2e.config.ts; fi

bench: build
	@bash scripts/bench

fuzz: deps
	@bash scripts/fuzz

clean:
	rm -rf $(BUILD) dist
