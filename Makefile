BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps build test bench clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Benchmarks in a build of their own, as the program is built (RelWithDebInfo).
# The machine is shared, so every benchmark is repeated and the medians count.
BENCH_REPETITIONS ?= 10
bench:
	@scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)/bench -DINTRO_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)/bench -j $(JOBS) --target intro_bench
	$(BUILD)/bench/bench/intro_bench --benchmark_repetitions=$(BENCH_REPETITIONS) \
		--benchmark_report_aggregates_only=true --benchmark_min_time=0.2 $(BENCH_FLAGS)

clean:
	rm -rf $(BUILD)
