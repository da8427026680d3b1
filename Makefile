# KORVEL Vestora — the two commands a newcomer needs: `make run` and `make test`.
# Every target installs what is missing first (scripts/bootstrap).

BUILD ?= build
JOBS ?= 2
SHELL := /bin/bash

.PHONY: all deps configure build run test test-host test-asan test-tsan build-windows test-windows dist-windows test-ui test-e2e \
  bench fuzz clean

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
	@$(MAKE) --no-print-directory test-host test-asan test-tsan test-windows test-ui test-e2e

test-host:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The host tests again under AddressSanitizer + UndefinedBehaviorSanitizer,
# and the LAN server's under ThreadSanitizer. Each has its own build folder
# holding only the library and the tests (no interface, no window).
SANITISE_CMAKE = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVEL_APPLICATION=OFF
ASAN_FLAGS = -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
TSAN_FLAGS = -O1 -fsanitize=thread -fno-omit-frame-pointer

build-asan/build.ninja: CMakeLists.txt
	cmake -S . -B build-asan $(SANITISE_CMAKE) -DCMAKE_CXX_FLAGS="$(ASAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"

build-tsan/build.ninja: CMakeLists.txt
	cmake -S . -B build-tsan $(SANITISE_CMAKE) -DCMAKE_CXX_FLAGS="$(TSAN_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"

test-asan: deps build-asan/build.ninja
	cmake --build build-asan -j $(JOBS) --target korvel_tests
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS)

test-tsan: deps build-tsan/build.ninja
	cmake --build build-tsan -j $(JOBS) --target korvel_tests
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --test-dir build-tsan --output-on-failure -j $(JOBS) -R '^Lan'

# The host core cross-built for Windows (mingw-w64) in its own folder, its
# tests run under wine; the dependencies are built once and kept there.
# Where wine cannot start, test-windows says so in one line and builds nothing.
build-windows: deps
	@bash scripts/windows-build $(BUILD)/windows $(JOBS)

test-windows: deps
	@bash scripts/windows-test $(BUILD)/windows $(JOBS)

# The Windows application with the embedded interface, its per-user
# installer and its portable zip (in $(BUILD)/windows/livraison/), the
# installer checked under wine. Of the Linux build it needs only the
# embedding tool and the interface, built afresh for the release.
dist-windows: configure
	cmake --build $(BUILD) -j $(JOBS) --target korvel-embarquer
	cd ui && npm run --silent build
	@bash scripts/windows-dist $(BUILD)/windows $(JOBS) $(BUILD)/korvel-embarquer

test-ui:
	cd ui && npm run --silent lint
	@bash scripts/verifier-format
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
	rm -rf $(BUILD) build-asan build-tsan dist
