# The two entry points a new user needs; everything else is plain CMake.
BUILD_DIR ?= build
RELEASE_DIR ?= build-release
# CI sets this to ON, so that a warning fails the build.
VARNELO_WERROR ?= OFF

FUZZ_DIR ?= build-fuzz
# Seconds each harness runs under `make fuzz`; FUZZ_RUNS, when set, bounds the number of inputs
# instead (`make fuzz FUZZ_RUNS=1000000`).
FUZZ_TIME ?= 60
FUZZ_RUNS ?=
# The longest input a harness builds. The shared ontologies make seeds of hundreds of kilobytes,
# and mutating those would slow every run a hundredfold; a few kilobytes reach every construct.
FUZZ_MAX_LEN ?= 4096
# Tagging costs the most per word of all the harnesses; a kilobyte holds sentences of every shape.
FUZZ_MAX_LEN_Fuzz_Tokenize_Tag = 1024
FUZZERS = Fuzz_Csv Fuzz_Resource_Dictionary Fuzz_Rtf Fuzz_Definition_Extraction Fuzz_Xlsx \
          Fuzz_Docx Fuzz_Pdf Fuzz_Tokenize_Tag Fuzz_Convert_Ontology Fuzz_Rdf_Read \
          Fuzz_Sparql_Parse Fuzz_Sparql_Evaluate

.PHONY: deps test-deps build test run release install fuzz fuzz-build clean

# What building and running the program needs.
deps:
	scripts/install-deps

# Also what the tests and benchmarks need: GoogleTest, Google Benchmark, cpp-httplib, Virtuoso.
test-deps:
	scripts/install-deps --test

build: test-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DBUILD_TESTING=ON -DVARNELO_WERROR=$(VARNELO_WERROR)
	cmake --build $(BUILD_DIR) -j2

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j2 --output-on-failure

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
		-DVARNELO_WERROR=$(VARNELO_WERROR)
	cmake --build $(RELEASE_DIR) -j2

run: release
	mkdir -p workspace/Dictionaries workspace/Knowledge_Bases workspace/Results
	cd workspace && ../$(RELEASE_DIR)/varnelo

# The programs and the tagger model into PREFIX/bin (PREFIX defaults to /usr/local).
install: release
	cmake --install $(RELEASE_DIR) $(if $(PREFIX),--prefix $(PREFIX))

# Every harness in turn, each for FUZZ_TIME seconds (or FUZZ_RUNS inputs) over its seeds; a crash
# stops the run and leaves the input that caused it in $(FUZZ_DIR)/crashes/<harness>/. One harness
# alone: `make fuzz-Fuzz_Csv`.
fuzz: fuzz-build
	set -e; for f in $(FUZZERS); do $(MAKE) --no-print-directory fuzz-$$f; done

fuzz-build: deps
	scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DVARNELO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j2 --target $(FUZZERS)

fuzz-%:
	mkdir -p $(FUZZ_DIR)/crashes/$* $(FUZZ_DIR)/found/$*
	LSAN_OPTIONS=suppressions=$(CURDIR)/fuzz/lsan.supp:print_suppressions=0 \
	$(FUZZ_DIR)/$* $(if $(FUZZ_RUNS),-runs=$(FUZZ_RUNS),-max_total_time=$(FUZZ_TIME)) \
		-max_len=$(or $(FUZZ_MAX_LEN_$*),$(FUZZ_MAX_LEN)) -rss_limit_mb=2048 -timeout=10 \
		-print_final_stats=1 \
		-artifact_prefix=$(FUZZ_DIR)/crashes/$*/ $(FUZZ_DIR)/found/$* $(FUZZ_DIR)/corpus/$*

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(FUZZ_DIR)
