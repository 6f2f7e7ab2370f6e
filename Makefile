BUILD ?= build
# Every build folder lies in BUILD: the native build is BUILD itself.
WEB_BUILD = $(BUILD)/web
WINDOWS_BUILD = $(BUILD)/windows
WINDOWS_DEPS = $(BUILD)/windows-deps
FUZZ_BUILD = $(BUILD)/libfuzzer
BENCH_BUILD = $(BUILD)/bench
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FUZZ_RUNS ?= 10000000
FUZZ_JOBS ?= 6
FUZZ_TARGETS = draw_fuzz smear_decay_fuzz smear_decay_repairs_fuzz capture_options_fuzz
# The cross builds (browser, Windows, ARM Linux) and the package are tested
# once by `make test`; CROSS=0 leaves them out, as the sanitizer build in CI
# does. On an ARM host Wine cannot run the Windows build, and the ARM builds
# are the host's own.
CROSS ?= 1
ifneq ($(filter x86_64 i%86,$(shell uname -m)),)
CROSS_TESTS = web-test windows-test arm64-test armhf-test package-test
else
CROSS_TESTS = web-test package-test
endif
# Make's own lines about entering and leaving the build's folders say nothing.
MAKEFLAGS += --no-print-directory

.PHONY: all deps build test bench run install uninstall dos dos-run dos-bench fuzz fuzz-build fuzz-merge fuzz-speed clean

all: build

# The Debian packages that the build and its tests need, installed where
# missing (scripts/install-deps.sh), checked once for each build folder and
# group: the stamp BUILD/deps/GROUP is remade when the list changes. base is
# what the programs need to build and run, build the rest of the build, test
# what the tests run.
DEPS = $(BUILD)/deps
$(DEPS)/%: scripts/install-deps.sh
	@scripts/install-deps.sh $(filter-out base,$*)
	@mkdir -p $(@D) && touch $@

.PRECIOUS: $(DEPS)/%
deps: $(DEPS)/base

build: $(DEPS)/base $(DEPS)/build
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every part runs, whatever failed before it, and the last line is the
# verdict: what ran and which parts failed (scripts/run-tests.sh).
test: build $(DEPS)/test
	@MAKE="$(MAKE)" scripts/run-tests.sh $(BUILD) $(JOBS) $(if $(filter 1,$(CROSS)),$(CROSS_TESTS) check-readme)

# The README's build/ paths, once the cross builds have made theirs.
.PHONY: check-readme
check-readme:
	scripts/check-readme.sh README.md $(BUILD)

# Only intro, with only what it needs.
run: $(DEPS)/base
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target intro
	$(BUILD)/src/platform/sdl/intro

# The programs without their debugging information; KEEP_SYMBOLS=1 keeps it.
# uninstall removes what the last install from $(BUILD) put there, as listed
# in INSTALL_RECORD, which lies beside BUILD so that make clean keeps it.
INSTALL_RECORD = $(patsubst %/,%,$(BUILD))-installed.txt
install: build
	@scripts/install-tree.sh install $(BUILD) $(PREFIX) $(INSTALL_RECORD) $(if $(filter 1,$(KEEP_SYMBOLS)),,--strip)

uninstall:
	@scripts/install-tree.sh uninstall $(INSTALL_RECORD)

# INTRO.COM for DOS, in $(BUILD)/dos/; dos-run shows it in a DOSBox window.
dos: $(DEPS)/base $(DEPS)/build
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target intro_com

dos-run: dos $(DEPS)/dosbox
	cmake --build $(BUILD) --target dos-run

# INTRO.COM's frames a second in DOSBox at fixed cycles settings, in emulated
# time, against INTROSER.COM, the same with the serial filter form.
DOS_BENCH_CYCLES ?= 10000 27000 40000 75000
dos-bench: dos $(DEPS)/test
	cmake --build $(BUILD) -j $(JOBS) --target intro_serial_com benchrun_com
	scripts/dos-bench.sh $(BUILD) $(DOS_BENCH_CYCLES)

fuzz-build: $(DEPS)/build $(DEPS)/fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)

# Each fuzz target for FUZZ_RUNS executions, shared among FUZZ_JOBS jobs,
# starting from its committed corpus; what it finds new goes to
# $(FUZZ_BUILD)/found/, faults to $(FUZZ_BUILD)/ (scripts/fuzz-run.sh).
fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do scripts/fuzz-run.sh $$t $(FUZZ_RUNS) $(FUZZ_JOBS) $(FUZZ_BUILD) || exit 1; done

# Executions a second of each fuzz target, one job each for
# FUZZ_SPEED_SECONDS from its committed corpus (scripts/fuzz-speed.sh). With
# FUZZ_SPEED_AGAINST=TREE, another tree of this project whose
# TREE/build/libfuzzer is built, each target runs side by side with that
# tree's and the ratio is printed.
FUZZ_SPEED_SECONDS ?= 20
FUZZ_SPEED_AGAINST ?=
fuzz-speed: fuzz-build
	@scripts/fuzz-speed.sh $(FUZZ_BUILD) $(FUZZ_SPEED_SECONDS) $(FUZZ_SPEED_AGAINST) $(FUZZ_TARGETS)

# Each committed corpus refreshed with what `make fuzz` found, shrunk to the
# inputs that reach new edges (scripts/fuzz-merge.sh). Commit fuzz/corpus afterwards.
fuzz-merge: fuzz-build
	@for t in $(FUZZ_TARGETS); do scripts/fuzz-merge.sh $$t $(FUZZ_BUILD) || exit 1; done

# Benchmarks in a build of their own, as the program is built (RelWithDebInfo).
# The machine is shared, so every benchmark is repeated and the medians count.
# The library's "DEBUG" warning is about Debian's build of libbenchmark, not
# ours: the timed loop is its header's, inlined here at -O2, and its library
# runs once per batch, outside the clock, so the figures hold.
BENCH_REPETITIONS ?= 10
bench: $(DEPS)/build $(DEPS)/bench
	cmake -S . -B $(BENCH_BUILD) -DINTRO_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target intro_bench
	$(BENCH_BUILD)/bench/intro_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
		--benchmark_report_aggregates_only=true --benchmark_min_time=0.2 $(BENCH_FLAGS)

# Instructions per filter pass for every form, and per frame, on aarch64 and
# armhf, and on armhf on a processor model without NEON (cortex-r5f), counted
# under qemu-user by its insn plugin, which is built from Debian's qemu
# source into $(BUILD)/qemu-insn once (scripts/qemu-insn-plugin.sh,
# scripts/arm-bench.sh). ARM_BENCH_PROGRAMS are the counting programs, built
# in $(BUILD)/arm64 and $(BUILD)/armhf, which the cross builds share.
ARM_BENCH_PROGRAMS = filter_instructions enlarge_instructions
ARM_BENCH_BUILDS = arm64:aarch64-linux-gnu armhf:arm-linux-gnueabihf
.PHONY: arm-bench
arm-bench: $(DEPS)/base $(DEPS)/build $(DEPS)/arm $(DEPS)/arm-bench
	@for arch in $(ARM_BENCH_BUILDS); do \
	  cmake -S . -B $(BUILD)/$${arch%%:*} -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$${arch#*:}.cmake \
	    $(filter -DINTRO_WERROR%,$(CMAKE_FLAGS)) >/dev/null && \
	  cmake --build $(BUILD)/$${arch%%:*} -j $(JOBS) --target $(ARM_BENCH_PROGRAMS) >/dev/null || exit 1; \
	done
	@scripts/arm-bench.sh "$$(scripts/qemu-insn-plugin.sh $(BUILD)/qemu-insn)" \
	  $(BUILD)/arm64:qemu-aarch64 $(BUILD)/armhf:qemu-arm $(BUILD)/armhf:qemu-arm:cortex-r5f

# The filter's fuzz targets, which check every form against the plain pass,
# built with libFuzzer for arm64 and run under qemu-aarch64 for
# ARM_FUZZ_RUNS executions each from its committed corpus (without
# LeakSanitizer, which cannot run under qemu); new inputs go to
# $(BUILD)/arm64-fuzz/found/TARGET, faults to $(BUILD)/arm64-fuzz/.
ARM_FUZZ_RUNS ?= 1000
ARM_FUZZ_TARGETS = smear_decay_fuzz smear_decay_repairs_fuzz
.PHONY: arm64-fuzz
arm64-fuzz: $(DEPS)/build $(DEPS)/arm $(DEPS)/arm64-fuzz
	cmake -S . -B $(BUILD)/arm64-fuzz -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/aarch64-linux-gnu.cmake \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_FUZZ=ON >/dev/null
	cmake --build $(BUILD)/arm64-fuzz -j $(JOBS) --target $(ARM_FUZZ_TARGETS) >/dev/null
	@for t in $(ARM_FUZZ_TARGETS); do mkdir -p $(BUILD)/arm64-fuzz/found/$$t && \
	  (cd $(BUILD)/arm64-fuzz && ASAN_OPTIONS=detect_leaks=0 qemu-aarch64 fuzz/$$t -runs=$(ARM_FUZZ_RUNS) \
	    -print_final_stats=1 found/$$t $(CURDIR)/fuzz/corpus/$$t) || exit 1; done

# The intro on a web page: $(WEB_BUILD) holds intro.html, the whole page in one
# file (and index.html, the same, for a server's /), built with Debian's
# emscripten (cmake/emscripten.cmake); it prints the page's size, gzipped too.
# web-run serves the page alone on 127.0.0.1 until Ctrl-C. web-test runs the
# browser build's tests (under node and in headless Chromium) against the
# native build $(BUILD) of the same run; web-bench times the wasm frame and
# filter, in the page's SIMD form and the serial one, under node against the
# native ones.
WEB_PORT ?= 8000
WEB_ENV = NODE_PATH=/usr/share/nodejs # emcc's optimiser needs node's system modules
.PHONY: web web-run web-test web-bench

web: $(DEPS)/web
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/emscripten.cmake \
		-DINTRO_NATIVE_BUILD=$(abspath $(BUILD)) $(filter -DINTRO_WERROR%,$(CMAKE_FLAGS))
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

web-run: web
	scripts/serve-page.sh $(WEB_BUILD) $(WEB_PORT)

# playwright-core, pinned by tests/web/package-lock.json, drives the system Chromium.
web-test: build web
	mkdir -p $(WEB_BUILD)/npm
	cp tests/web/package.json tests/web/package-lock.json $(WEB_BUILD)/npm/
	npm ci --prefix $(WEB_BUILD)/npm --no-audit --no-fund --loglevel=error
	ctest --test-dir $(WEB_BUILD) --output-on-failure -j $(JOBS)

web-bench: build web
	scripts/web-bench.sh $(BUILD)/tests/web/core_probe $(WEB_BUILD)/tests/web/core_probe.js

# ARM Linux: the programs, their tests and the Debian package cross-built
# for Debian arm64 and armhf in $(BUILD)/arm64 and $(BUILD)/armhf, with clang
# and lld over Debian's multiarch libraries (cmake/linux-cross.cmake);
# INTRO.COM comes from the host build. arm64-test and armhf-test run the tests
# under qemu-user, some against the host build's bytes, and check the package
# with lintian. docs/arm.md says what was tested and how.
ARM_TOOLCHAIN_arm64 = aarch64-linux-gnu
ARM_TOOLCHAIN_armhf = arm-linux-gnueabihf
.PHONY: arm64 armhf arm64-test armhf-test

arm64 armhf: %: build $(DEPS)/arm $(DEPS)/package
	cmake -S . -B $(BUILD)/$* -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$(ARM_TOOLCHAIN_$*).cmake \
		-DINTRO_HOST_BUILD=$(abspath $(BUILD)) $(filter -DINTRO_WERROR%,$(CMAKE_FLAGS))
	cmake --build $(BUILD)/$* -j $(JOBS)
	cmake --build $(BUILD)/$* --target deb

arm64-test armhf-test: %-test: % $(DEPS)/test $(DEPS)/package-test
	scripts/qemu-binfmt.sh
	ctest --test-dir $(BUILD)/$* --output-on-failure -j $(JOBS)
	tests/package/package_test.sh $(BUILD)/$*/intro_*.deb

# Windows: intro.exe, intro.scr, intro-capture.exe and a zip of them for Windows users,
# cross-built with mingw-w64 in $(WINDOWS_BUILD), on libraries built from
# Debian's sources (scripts/windows-deps.sh, cached outside the tree).
# windows-test runs their tests under Wine, some against the host build.
WINE_PREFIX = $(WINDOWS_BUILD)/wine
.PHONY: windows windows-configure windows-test

windows-configure:
	JOBS=$(JOBS) scripts/windows-deps.sh $(WINDOWS_DEPS)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
		-DINTRO_WINDOWS_DEPS=$(abspath $(WINDOWS_DEPS)) -DINTRO_HOST_BUILD=$(abspath $(BUILD)) -DINTRO_WERROR=ON

windows: windows-configure dos
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target intro intro-saver intro-capture windows_zip

# Wine's server and services stay up for the whole run (scripts/wine-run.sh);
# the tests run without the caller's display, the desktop test on its own.
windows-test: windows-configure build
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	env -u DISPLAY scripts/wine-run.sh $(WINE_PREFIX) start
	env -u DISPLAY ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS); \
	  status=$$?; scripts/wine-run.sh $(WINE_PREFIX) stop; exit $$status

# The Debian package $(BUILD)/intro_VERSION_ARCH.deb (cmake/Package.cmake) and
# intro-dbgsym's beside it; package prints their sizes and installed sizes.
# package-test checks it with lintian, then as root installs and removes it.
.PHONY: package package-test

package: build $(DEPS)/package
	cmake --build $(BUILD) --target deb

package-test: package $(DEPS)/package-test
	tests/package/package_test.sh $(BUILD)/intro_*.deb

clean:
	rm -rf $(BUILD)
