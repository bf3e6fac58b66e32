# A thin front for the CMake presets; see CMakePresets.json.

BUILD_PACKAGES := g++ cmake ninja-build python3 libgtest-dev libgmock-dev
TEST_PACKAGES := clang-format binutils ghostscript hp2xx libwpg-tools
FUZZ_PACKAGES := clang-19 libclang-rt-19-dev llvm-19
TIDY_PACKAGES := clang-tidy-19
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc)
SOURCES = $(shell find $(wildcard src include tests bench examples) \
                       -name '*.cpp' -o -name '*.h' -o -name '*.c')

.PHONY: release sanitize test fuzz fuzz-targets demo bench bench-prob tidy format check-format \
        check-fuzz packages test-packages clean

release sanitize: packages
	cmake --preset $@
	cmake --build --preset $@ --parallel $(JOBS)

test: test-packages check-format tidy release sanitize check-fuzz
	tools/check-layers
	tools/check-names
	ctest --preset release --parallel $(JOBS)
	ctest --preset sanitize --parallel $(JOBS)

# Every target, or those of FUZZ_TARGETS, for FUZZ_SECONDS each.
fuzz: fuzz-targets
	tools/fuzz --seconds $(FUZZ_SECONDS) --jobs $(JOBS) $(FUZZ_TARGETS)

fuzz-targets: packages
	@tools/install-packages $(FUZZ_PACKAGES)
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS)

# For `make test`: the fuzz targets build with clang, and a few seconds of each finds nothing.
check-fuzz: fuzz-targets
	tools/fuzz --seconds 5 --jobs $(JOBS)

# The console shows a comment twice, as a line and as a text; the first is dropped.
demo: packages
	cmake --preset release
	cmake --build --preset release --parallel $(JOBS) --target nurel
	@rm -rf build/demo && cp -r examples/data build/demo && cp examples/demo.cmd build/demo
	@cd build/demo && printf '%%screen\n%%include demo\n' | ../release/bin/nurel | \
	  iconv -f cp437 -t utf-8 | sed -e '/\x10 !/d' -e 's/^\x10 $$//' -e 's/\x10/►/g'
	@echo "The plot is in build/demo/survival.ps."

bench: packages
	@tools/install-packages libbenchmark-dev
	cmake --preset release -B build/bench -DDURVOMAT_BENCH=ON -DDURVOMAT_TESTS=OFF
	cmake --build build/bench --parallel $(JOBS) --target typical_jobs
	build/bench/bin/typical_jobs

# prob on a full column of each distribution; bench/prob_cells.R gives R's times for the same cells.
bench-prob: packages
	@tools/install-packages libbenchmark-dev
	cmake --preset release -B build/bench -DDURVOMAT_BENCH=ON -DDURVOMAT_TESTS=OFF
	cmake --build build/bench --parallel $(JOBS) --target prob_cells
	build/bench/bin/prob_cells

# The checks of .clang-tidy over every source file of src/, with the analyser in shallow mode.
tidy:
	@tools/install-packages $(TIDY_PACKAGES)
	@find src -name '*.cpp' | xargs -P $(JOBS) -I FILE clang-tidy-19 --quiet FILE -- \
	  -std=c++20 -Isrc -Iinclude -Wno-deprecated-declarations \
	  -Xclang -analyzer-config -Xclang mode=shallow

format:
	@clang-format -i $(SOURCES)

check-format: test-packages
	@clang-format --dry-run --Werror $(SOURCES)

packages:
	@tools/install-packages $(BUILD_PACKAGES)

test-packages: packages
	@tools/install-packages $(TEST_PACKAGES)

clean:
	rm -rf build
