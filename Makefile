# Kestrane: the two commands that matter are `make run` and `make test`.
SHELL := /bin/bash
.DEFAULT_GOAL := run
JOBS ?= $(shell nproc)
# Many unit tests spend their time waiting on the local stand-in server (its
# fault delays, retries and time-outs), so twice as many tests as cores keep
# the cores busy.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
# How many phases of `make test` run at once (see `test` below).
TEST_PHASE_JOBS ?= 3
# Each phase of `make test` runs through scripts/test-phase, which records its
# result and time for the summary at the end.
PHASE = @scripts/test-phase $@

# The phases of `make test`. The C++ sources build in two trees: the sanitizer
# tree (clang, AddressSanitizer + UBSan) holds everything (the unit tests, run
# once there with the leak check, the fuzz targets, the window and the stand-in
# the end-to-end tests drive, the keyring tests and the objects the build
# checks look into); the ThreadSanitizer tree (GCC, with the warnings as
# errors) builds the libraries, the stand-in and the tests that run threads
# side by side. Both trees build the stand-in, the tests' server, without
# their sanitizer. No third tree is built only to run the window: its code is
# the same, and the sanitizers watch it while the end-to-end tests drive it.
# The builds come first in the list: make starts the phases that are ready in
# this order, so the next build never waits for a free slot behind tests. The
# sanitizer tree builds first: its unit tests are the longest phase, and they
# run beside the other build.
TEST_PHASES := build-asan build-tsan test-fuzz check-format check-layers check-web-layers test-web \
  test-build-checks test-integration test-e2e test-asan test-tsan
# What `make run` needs of the dev tree: the window and the stand-in.
RUN_TARGETS := kestrane kestrane-standin

# Under `make test` the trees build one after the other, each on every core,
# while the tests of the tree already built run beside the next build (they
# spend much of their time waiting on the stand-in and the window).
ifdef ONE_BUILD_AT_A_TIME
AFTER_ASAN := build-asan
endif

.PHONY: deps web build build-dev build-asan build-tsan run test test-cpp test-build-checks test-asan \
  test-tsan check-format check-layers check-web-layers test-web test-integration test-e2e test-fuzz bench clean

deps:
	@scripts/install-deps

web: deps
	$(PHASE) bash -c 'cd web && npm run build'

build: web
	cmake --preset dev >/dev/null
	cmake --build build/dev -j $(JOBS) --target $(RUN_TARGETS)

# The dev tree with everything in it (the unit tests too), for a developer's
# `make test-cpp`.
build-dev: web
	cmake --preset dev >/dev/null && cmake --build build/dev -j $(JOBS)

build-asan: web
	$(PHASE) bash -c 'cmake --preset asan >/dev/null && cmake --build build/asan -j $(JOBS)'

# The ThreadSanitizer tree builds the unit tests alone (and the stand-in they
# start), which keeps it affordable on a small machine, and the platform
# library, so that GCC reads every source of the libraries with the warnings
# as errors.
build-tsan: web $(AFTER_ASAN)
	$(PHASE) bash -c 'cmake --preset tsan >/dev/null && cmake --build --preset tsan -j $(JOBS)'

# Installs what is missing, builds, starts the stand-in API server on loopback
# and opens the window against it.
run: build
	scripts/run-dev

# Every check, in phases side by side (at most TEST_PHASE_JOBS at once); each
# phase's output is printed whole when it ends, and a table of the phases,
# their times and results closes the run.
test: deps
	@rm -rf build/test-phases
	@status=0; $(MAKE) --no-print-directory -k -O -j $(TEST_PHASE_JOBS) ONE_BUILD_AT_A_TIME=1 $(TEST_PHASES) 3>&1 \
	  || status=$$?; scripts/test-summary web $(TEST_PHASES) && exit $$status

# Every test of the dev tree (a developer's run; `make test` runs the unit
# tests in the sanitizer tree instead).
test-cpp: build-dev
	ctest --preset dev -j $(TEST_JOBS)

# The checks of the build itself (the release build carries no test-only
# switch; the compiler refuses an include against the layer order).
test-build-checks: build-asan
	$(PHASE) ctest --test-dir build/asan -L build --output-on-failure -j $(TEST_JOBS)

test-web: web
	$(PHASE) bash -c 'cd web && npm run typecheck && npm run lint && npx vitest run'

# The keyring tests and the end-to-end tests drive the sanitizer tree's
# binaries. The build checks drive CMake in that tree (its layer probes build
# there), so the phases that start its binaries wait for them, and none of
# them meets a binary half-written.
test-integration: build-asan test-build-checks
	$(PHASE) bash -c 'if [ -x scripts/run-keyring-tests ]; then scripts/run-keyring-tests build/asan; else echo "no integration tests"; fi'

test-e2e: build-asan test-build-checks
	$(PHASE) scripts/run-e2e --asan

test-asan: build-asan
	$(PHASE) env ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(TEST_JOBS)

# The tests that run threads side by side (router, sign-in races, local
# state, session changes, the network thread, the feedback upload table, the
# notification fan-out, the media server), under ThreadSanitizer; the preset
# names them and points at tests/tsan.supp.
test-tsan: build-tsan
	$(PHASE) ctest --preset tsan -j $(JOBS)

check-format: deps
	$(PHASE) scripts/check-format

check-layers: deps
	$(PHASE) scripts/check-layers

check-web-layers: deps
	$(PHASE) scripts/check-web-layers

test-fuzz: build-asan
	$(PHASE) bash -c 'if [ -x scripts/run-fuzz ]; then scripts/run-fuzz 30; else echo "no fuzz targets"; fi'

bench: build
	scripts/run-bench

clean:
	rm -rf build web/dist
