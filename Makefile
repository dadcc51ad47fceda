# The two commands of the README, and the steps they are made of.
#   make run    set up, build and start the reader on the sample issue
#   make test   set up, build and run every test (release and sanitizers)
#   make dos    the DOS program and the sample issue in build/release/dos
#   make dos-floppy  those on a 1.44 MB floppy image, build/release/lunacieca-dos.img
#   make deb    the Debian package in build/deb
#   make format the C++ files laid out as .clang-format says
#   make check-shell  every shell script through shellcheck

.PHONY: run test format check-format check-shell build build-asan build-fuzz test-release test-asan fuzz bench pictures clean web dos dos-floppy deb

# Seconds each fuzz target runs in `make test`.
FUZZ_SECONDS ?= 20

run:
	@scripts/setup run
	@cmake --preset run >/dev/null
	@cmake --build --preset run --target lunacieca-run-files
	@cd build/run/issue && ../src/lunacieca

build:
	@cmake --preset release >/dev/null
	@cmake --build --preset release

build-asan:
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan

build-fuzz:
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz

# The web page in build/web (emscripten, build/web-build); the run build
# makes the sample issue it carries, draws its icons and picks its fonts.
web:
	@scripts/setup web
	@cmake --preset run >/dev/null
	@cmake --build --preset run --target sample-issue make_icons page_fonts web-font
	@cmake --preset web >/dev/null
	@cmake --build --preset web

# The DOS program and the sample issue in build/release/dos.
dos:
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target dos

# The DOS program and the sample issue on a floppy image (mtools), for a
# PC's drive or DOSBox's imgmount.
dos-floppy:
	@cmake --preset release >/dev/null
	@cmake --build --preset release --target dos-floppy

# The Debian package, made by dpkg-buildpackage on a copy of the source
# (scripts/make-deb): build/deb/lunacieca_<version>_<arch>.deb.
deb:
	@scripts/setup package
	@scripts/make-deb build/deb

test-release: build web
	@ctest --preset release

test-asan: build-asan
	@ctest --preset asan

fuzz: build-fuzz
	@scripts/run-fuzzers build/fuzz $(FUZZ_SECONDS)

test:
	@scripts/setup test
	@$(MAKE) --no-print-directory check-format
	@$(MAKE) --no-print-directory check-shell
	@$(MAKE) --no-print-directory dos
	@$(MAKE) --no-print-directory test-release
	@$(MAKE) --no-print-directory test-asan
	@$(MAKE) --no-print-directory fuzz

# The layout of the C++ files: check-format fails on a file that differs
# from .clang-format, format rewrites it.
check-format:
	@scripts/check-format

format:
	@scripts/check-format --fix

# Every shell script through shellcheck (.shellcheckrc): check-shell fails
# on a finding.
check-shell:
	@scripts/check-shell

bench: build
	@for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

pictures: build
	@cmake --build --preset release --target pictures

clean:
	rm -rf build
