# Thin driver around CMake. `make run` starts the editor, `make test` runs every test.
RELEASE_DIR := build/release
TEST_DIR    := build/test
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench deps format clean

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

bench: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target glyphsmith_bench
	$(RELEASE_DIR)/glyphsmith_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
