# The two commands of the README: `make run` and `make test`. Both install what is missing
# (Debian or Ubuntu) before they set up the build, so that the first run on a fresh machine
# builds and runs what every later one does; then they build, and open the program or run every
# test.

BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON makes every compiler warning an error (CI builds so; a user's build does not).
WERROR ?= OFF
CMAKE_OPTIONS = -DKINSMITH_WERROR=$(WERROR)
PACKAGES = cmake make g++ qt6-base-dev libgl-dev pkg-config libfontconfig-dev \
           fonts-dejavu-core fonts-liberation2 xdg-utils \
           python3-jsonschema
# The real programs that the tests run: the highlighters on the editors' highlighting files,
# and Neovim, Vim with ALE and Emacs with eglot as the language server's clients; help2man and
# gzip make the manual pages; Xvfb, a session bus and the accessibility bus show the window as a
# screen reader reads it.
TEST_PACKAGES = libkf5syntaxhighlighting-tools vim-nox vim-ale neovim emacs-nox elpa-eglot \
                help2man gzip xvfb dbus-daemon at-spi2-core python3-pyatspi
# As root (as CI runs), the tests run with the system's folders sealed (tools/run-sealed): what
# a test would save, replace, remove or chmod there is thrown away, and the run fails naming it.
# Where no mount namespace can be made (a container without CAP_SYS_ADMIN) they run as they are;
# CI sets SEAL itself, so that it fails there instead.
SEAL ?= $(shell [ "$$(id -u)" = 0 ] && ./tools/run-sealed true 2>/dev/null && echo ./tools/run-sealed)

.PHONY: all deps test-deps configure build run test package sanitize portable fuzz bench \
        format format-check vscode clean

all: build

deps:
	@./tools/install-packages $(PACKAGES)

test-deps: deps
	@./tools/install-packages $(TEST_PACKAGES)
	@if $(VSCODE)/check-node 2>/dev/null; then \
	    $(MAKE) --no-print-directory $(VSCODE)/node_modules/.package-lock.json; fi

# Set up every time, so that a program installed since the last time is found.
configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_OPTIONS)

build: configure
	cmake --build $(BUILD) --parallel $(JOBS)

# The window and the command-line tool; default.stm is copied beside them when the build is set up.
run: configure
	cmake --build $(BUILD) --parallel $(JOBS) --target simple-kinsmith kinsmith
	$(BUILD)/bin/simple-kinsmith

test: test-deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_OPTIONS)
	cmake --build $(BUILD) --parallel $(JOBS)
	$(SEAL) ctest --test-dir $(BUILD) --output-on-failure --parallel $(JOBS)

# The Debian package (build-package/simple-kinsmith_*.deb), built in a tree of its own with
# Debian's flags and every hardening feature (dpkg-buildflags, bindnow included; CMake reads no
# CPPFLAGS, so they go with the compiler's flags), then the distribution's checks on it
# (tools/check-package).
PACKAGE_BUILD ?= build-package
PACKAGE_TOOLS = dpkg-dev help2man gzip lintian desktop-file-utils appstream appstream-compose \
                shared-mime-info libglib2.0-bin libfile-mimeinfo-perl
package: deps
	@./tools/install-packages $(PACKAGE_TOOLS)
	export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKINSMITH_BUILD_TESTS=OFF \
	    $(CMAKE_OPTIONS) \
	    -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	    -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)"
	cmake --build $(PACKAGE_BUILD) --parallel $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB
	./tools/check-package $(PACKAGE_BUILD)

# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
sanitize: test-deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKINSMITH_SANITIZE=ON $(CMAKE_OPTIONS)
	cmake --build $(SANITIZE_BUILD) --parallel $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	$(SEAL) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --parallel $(JOBS)

# The data and generation tests, and the outputs of kinsmith compared byte for byte, built
# without any vector code (KINSMITH_PORTABLE), as on a processor without SSE2.
PORTABLE_BUILD ?= build-portable
portable: deps
	cmake -S . -B $(PORTABLE_BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DKINSMITH_PORTABLE=ON \
	    -DKINSMITH_BUILD_WINDOW=OFF $(CMAKE_OPTIONS)
	cmake --build $(PORTABLE_BUILD) --parallel $(JOBS)
	$(SEAL) ctest --test-dir $(PORTABLE_BUILD) --output-on-failure --parallel $(JOBS) \
	    --label-regex '^(data|generation|golden)$$'

# Fuzzes the loader for two thirds of FUZZ_SECONDS and the language server's message reader
# for the rest; findings land in fuzz/findings/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_MESSAGE_SECONDS = $(shell echo $$(( ($(FUZZ_SECONDS) + 2) / 3 )))
FUZZ_LOADER_SECONDS = $(shell echo $$(( $(FUZZ_SECONDS) - $(FUZZ_MESSAGE_SECONDS) )))
FUZZ_CORPUS ?= $(FUZZ_BUILD)/corpus
FUZZ_MESSAGE_CORPUS ?= $(FUZZ_BUILD)/message-corpus
fuzz: deps
	@./tools/install-packages clang libclang-rt-dev
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	    -DKINSMITH_FUZZ=ON -DKINSMITH_BUILD_WINDOW=OFF -DKINSMITH_BUILD_TESTS=OFF $(CMAKE_OPTIONS)
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS) --target fuzz_loader fuzz_messages
	mkdir -p $(FUZZ_CORPUS) $(FUZZ_MESSAGE_CORPUS) fuzz/findings
	cp -n tests/fixtures/*.stm systems/*.stm fuzz/corpus/* fuzz/regressions/* $(FUZZ_CORPUS)/ 2>/dev/null || true
	cp -n fuzz/messages/* $(FUZZ_MESSAGE_CORPUS)/ 2>/dev/null || true
	$(FUZZ_BUILD)/bin/fuzz_loader -max_total_time=$(FUZZ_LOADER_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -max_len=65536 -dict=fuzz/system-file.dict -artifact_prefix=fuzz/findings/ \
	    -print_final_stats=1 $(FUZZ_CORPUS)
	$(FUZZ_BUILD)/bin/fuzz_messages -max_total_time=$(FUZZ_MESSAGE_SECONDS) -timeout=10 \
	    -rss_limit_mb=2048 -max_len=16384 -artifact_prefix=fuzz/findings/messages- \
	    -print_final_stats=1 $(FUZZ_MESSAGE_CORPUS)
	@echo "Regression inputs pass:"; $(FUZZ_BUILD)/bin/fuzz_loader -runs=0 fuzz/regressions; \
	    $(FUZZ_BUILD)/bin/fuzz_messages -runs=0 fuzz/messages

# Benchmarks in a Release tree of their own; writes docs/benchmarks.md.
BENCH_BUILD ?= build-bench
bench: deps
	@./tools/install-packages python3 valgrind time xvfb
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DKINSMITH_BUILD_TESTS=OFF \
	    $(CMAKE_OPTIONS)
	cmake --build $(BENCH_BUILD) --parallel $(JOBS) --target kinsmith window_bench floor_window
	python3 bench/run.py --build $(BENCH_BUILD)

# The VS Code extension, editors/vscode/simple-kinsmith-VERSION.vsix: the npm packages of its
# package-lock.json (installed anew when the lock file changes), the client bundled into one file,
# the grammar's test, then the packager, which checks package.json. Needs Node.js 20.18.1 or newer
# and npm on PATH (editors/vscode/check-node says so otherwise; Debian 12's nodejs is 18).
VSCODE = editors/vscode
vscode: $(VSCODE)/node_modules/.package-lock.json
	@$(VSCODE)/check-node
	cd $(VSCODE) && npm run bundle && npm test && npm run package

$(VSCODE)/node_modules/.package-lock.json: $(VSCODE)/package.json $(VSCODE)/package-lock.json
	@$(VSCODE)/check-node
	cd $(VSCODE) && npm ci --ignore-scripts --no-audit --no-fund

# Every C++ file but the frozen copies under fuzz/frozen/, which stay as they were taken.
FORMAT_FILES = git ls-files -- '*.cpp' '*.h' ':!:fuzz/frozen/'
format:
	@./tools/install-packages clang-format
	$(FORMAT_FILES) | xargs -r clang-format -i

# Fails, naming them, when clang-format would change a file.
format-check:
	@./tools/install-packages clang-format
	$(FORMAT_FILES) | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD)
