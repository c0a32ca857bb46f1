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

# The phases of `make test`. The unit tests run once, in the sanitizer tree
# (clang, AddressSanitizer + UBSan, with the leak check), which also holds the
# fuzz targets; the dev tree builds what the other phases drive: the window and
# the stand-in (end-to-end tests), the keyring tests, and the objects the
# release-build check looks into.
# The builds come first in the list: make starts the phases that are ready in
# this order, so the next build never waits for a free slot behind tests. The
# sanitizer tree builds first: its unit tests are the longest phase, and they
# run beside the other two builds.
TEST_PHASES := build-asan build-dev build-tsan test-fuzz check-format check-layers check-web-layers test-web \
  test-build-checks test-integration test-e2e test-asan test-e2e-asan test-tsan
DEV_TEST_TARGETS := kestrane kestrane-standin kestrane_integration_tests

# Under `make test` the trees build one after the other, each on every core,
# while the tests of the trees already built run beside the next build (they
# spend much of their time waiting on the stand-in and the window).
ifdef ONE_BUILD_AT_A_TIME
AFTER_ASAN := build-asan
AFTER_DEV := build-dev
endif

.PHONY: deps web build build-dev build-asan build-tsan run test test-cpp test-build-checks test-asan test-e2e-asan \
  test-tsan check-format check-layers check-web-layers test-web test-integration test-e2e test-fuzz bench clean

deps:
	@scripts/install-deps

web: deps
	$(PHASE) bash -c 'cd web && npm run build'

build: web
	cmake --preset dev >/dev/null
	cmake --build build/dev -j $(JOBS)

# The dev tree that `make test` drives carries line tables only, like the
# sanitizer trees: a failing test's report needs files and lines, and full
# debug information makes each object take about half as long again to compile
# and the window's link several times heavier. A developer who wants variables
# in the debugger configures the tree again with `-DCMAKE_CXX_FLAGS_DEBUG=-g`.
build-dev: web $(AFTER_ASAN)
	$(PHASE) bash -c 'cmake --preset dev -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null && cmake --build build/dev -j $(JOBS) --target $(DEV_TEST_TARGETS)'

build-asan: web
	$(PHASE) bash -c 'cmake --preset asan >/dev/null && cmake --build build/asan -j $(JOBS)'

# The ThreadSanitizer tree builds the unit tests alone (and the stand-in they
# start), which keeps it affordable on a small machine.
build-tsan: web $(AFTER_DEV)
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
test-cpp: build
	ctest --preset dev -j $(TEST_JOBS)

# The checks of the build itself (the release build carries no test-only
# switch; the compiler refuses an include against the layer order).
test-build-checks: build-dev
	$(PHASE) ctest --preset dev -L build -j $(TEST_JOBS)

test-web: web
	$(PHASE) bash -c 'cd web && npm run typecheck && npm run lint && npx vitest run'

test-integration: build-dev test-build-checks
	$(PHASE) bash -c 'if [ -x scripts/run-keyring-tests ]; then scripts/run-keyring-tests; else echo "no integration tests"; fi'

# The build checks drive CMake in the dev tree (its layer probes build there),
# which may link the window again: the phases that start that binary wait for
# them, so none of them meets it half-written.
test-e2e: build-dev test-build-checks
	$(PHASE) scripts/run-e2e

test-asan: build-asan
	$(PHASE) env ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j $(TEST_JOBS)

test-e2e-asan: build-asan build-dev test-build-checks
	$(PHASE) scripts/run-e2e --asan tests/e2e/late-answer.e2e.mjs

# The tests that run threads side by side (router, sign-in races, local
# state, session changes, the network thread), under ThreadSanitizer; the
# preset names them and points at tests/tsan.supp.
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
