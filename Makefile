# The two commands that matter: `make run` and `make test`.
# Both install what is missing first (Debian packages, through sudo when
# not root), so they work on a fresh machine.

JOBS ?= $(shell nproc)

.PHONY: all deps build test unit-test sanitize-test integration-test bench run install package clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# Unit tests twice (plain and under ASan + UBSan), then the window tests.
test: build
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize
	ctest --preset default

bench: build
	@bash bench/run-benchmarks.sh

run: build
	@bash scripts/run-example.sh

clean:
	rm -rf build build-sanitize
