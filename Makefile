# The two commands of the README: `make run` and `make test`. Both install what is missing.
.PHONY: all deps build run test test-host test-sanitizer clean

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

clean:
	rm -rf build build-sanitizer
