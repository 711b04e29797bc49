# The two commands that matter: `make run` and `make test`.
# Both install what is missing first (Debian packages, through sudo when
# not root), so they work on a fresh machine.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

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

# `make run ARGS=classeur.table.md` opens that file at start-up.
run: build
	@bash scripts/run-example.sh $(ARGS)

# `make install PREFIX=/usr DESTDIR=/tmp/stage` stages a system install.
install: build
	@cmake --preset default -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	DESTDIR="$(DESTDIR)" cmake --install build

# build/brindlex-vellumory_<version>_amd64.deb
package: build
	cpack --config build/CPackConfig.cmake

clean:
	rm -rf build build-sanitize
