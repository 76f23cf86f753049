# Thin driver around CMake. `make run` starts the editor, `make test` runs every test,
# `make bench` runs every benchmark, `make install` installs the Release build,
# `make deb` builds the Debian package.
RELEASE_DIR := build/release
TEST_DIR    := build/test
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
# `make install PREFIX=/usr DESTDIR=/tmp/stage` puts the program in
# /tmp/stage/usr/bin; DESTDIR is empty unless given.
PREFIX      ?= /usr/local

.PHONY: all run test bench install deb deps deps-build deps-test deps-bench deps-deb format clean

# Each target asks only for the packages its own work takes: the two programs
# build with a compiler and two libraries, so running or installing them does
# not bring in a browser. `make deps` installs every set.
deps:
	@sh scripts/install-deps.sh all
deps-build deps-test deps-bench deps-deb:
	@sh scripts/install-deps.sh $(@:deps-%=%)

# The Release tree builds the programs and, once `make bench` has asked for
# them, the benchmarks; the tests are built in the test tree only.
$(RELEASE_DIR)/build.ninja: | deps-build
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DGLYPHSMITH_TESTS=OFF -DGLYPHSMITH_BENCH=OFF

$(TEST_DIR)/build.ninja: | deps-test
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHSMITH_SANITIZE=ON

all: deps-build $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: deps-build $(RELEASE_DIR)/build.ninja
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith
	@$(RELEASE_DIR)/glyphsmith

test: deps-test $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The Google Benchmark suite, then the figures of the program on a terminal:
# output and idle cost, then start-up, keystrokes and bursts beside a raw-echo floor;
# last the converter's peak memory on unbounded inputs.
bench: deps-bench $(RELEASE_DIR)/build.ninja
	cmake -S . -B $(RELEASE_DIR) -DGLYPHSMITH_BENCH=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith_bench glyphsmith_terminal_figures glyphsmith_input_figures glyphsmith_convert_figures glyphsmith_art_figures glyphsmith_stream_figures
	$(RELEASE_DIR)/bench/glyphsmith_bench
	$(RELEASE_DIR)/bench/terminal/glyphsmith_terminal_figures
	$(RELEASE_DIR)/bench/terminal/glyphsmith_input_figures
	$(RELEASE_DIR)/bench/convert/glyphsmith_convert_figures
	$(RELEASE_DIR)/bench/convert/glyphsmith_art_figures
	$(RELEASE_DIR)/bench/convert/glyphsmith_stream_figures

# Builds only what is installed, so neither tests nor benchmarks are needed.
install: deps-build $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith_installables
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

# build/deb/glyphsmith_VERSION_ARCH.deb, built the Debian way from a copy of
# the tree, so that nothing is written beside the source folder.
deb: deps-deb
	@sh scripts/build-deb.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
