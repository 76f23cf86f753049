# Thin driver around CMake. `make run` starts the editor, `make test` runs every test,
# `make bench` runs every benchmark, `make install` installs the Release build.
RELEASE_DIR := build/release
TEST_DIR    := build/test
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
# `make install PREFIX=/usr DESTDIR=/tmp/stage` puts the program in
# /tmp/stage/usr/bin; DESTDIR is empty unless given.
PREFIX      ?= /usr/local

.PHONY: all run test bench install deps format clean

all: $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

deps:
	@sh scripts/install-deps.sh

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHSMITH_SANITIZE=ON

run: deps $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith
	@$(RELEASE_DIR)/glyphsmith

test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The Google Benchmark suite, then the figures of the program on a terminal:
# output and idle cost, then start-up, keystrokes and bursts beside a raw-echo floor;
# last the converter's peak memory on unbounded inputs.
bench: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith_bench glyphsmith_terminal_figures glyphsmith_input_figures glyphsmith_convert_figures glyphsmith_art_figures
	$(RELEASE_DIR)/bench/glyphsmith_bench
	$(RELEASE_DIR)/bench/terminal/glyphsmith_terminal_figures
	$(RELEASE_DIR)/bench/terminal/glyphsmith_input_figures
	$(RELEASE_DIR)/bench/convert/glyphsmith_convert_figures
	$(RELEASE_DIR)/bench/convert/glyphsmith_art_figures

# Builds only what is installed, so neither tests nor benchmarks are needed.
install: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith_installables
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
