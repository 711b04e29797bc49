# The two commands that matter: `make run` and `make test`.
# Both install what is missing first (Debian packages, through sudo when
# not root), so they work on a fresh machine.

JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
# `make fuzz`: seconds per target, and which targets (all by default).
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=

.PHONY: all deps build windows test unit-test sanitize-test integration-test fuzz bench run install package package-windows clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default -j $(JOBS)

# The Windows program and its installer, cross-compiled into build-windows/;
# WebView2Loader.dll comes from its NuGet package when dotnet is there.
windows: deps
	@bash packaging/windows/fetch-webview2.sh build-windows/webview2
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows -j $(JOBS)

# Unit tests twice (plain and under ASan + UBSan), then the window tests,
# the Windows program under Wine, then a short run of each fuzz target.
test: build windows
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize
	ctest --preset default
	ctest --preset windows
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	ctest --preset fuzz

# The fuzz targets for longer; what they find stays in tests/fuzz/found/.
fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tests/fuzz/run-long.sh $(FUZZ_TARGETS)

bench: build
	@bash scripts/install-deps.sh --bench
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

# build-windows/brindlex-vellumory-<version>-setup.exe, a per-user installer
package-windows: windows
	@ls build-windows/brindlex-vellumory-*-setup.exe

clean:
	rm -rf build build-sanitize build-fuzz build-windows
