# The two commands of the README: `make run` and `make test`. Both install what is missing.
.PHONY: all deps build run test test-host test-sanitizer install package clean

# `make install` puts the app under PREFIX (DESTDIR, when set, is put in front of it).
PREFIX ?= /usr/local

all: build

deps:
	@scripts/install-deps.sh

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: build
	@scripts/run.sh

test: build
	@ctest --preset default
	@$(MAKE) --no-print-directory test-sanitizer

test-sanitizer: deps
	@cmake --preset sanitizer >/dev/null
	@cmake --build --preset sanitizer
	@ctest --preset sanitizer

install: build
	@cmake --install build --prefix $(PREFIX)

# A .deb in build/, checked: lintian where it is installed, then unpacked and started.
package: build
	@scripts/check-package.sh build

clean:
	rm -rf build build-sanitizer
