# The two entry points a new user needs; everything else is plain CMake.
BUILD_DIR ?= build
RELEASE_DIR ?= build-release
FUZZ_DIR ?= build-fuzz
# Seconds each harness runs under `make fuzz`.
FUZZ_TIME ?= 60
FUZZERS = Fuzz_Csv Fuzz_Resource_Dictionary Fuzz_Rtf Fuzz_Definition_Extraction Fuzz_Xlsx \
          Fuzz_Docx Fuzz_Tokenize_Tag Fuzz_Convert_Ontology Fuzz_Rdf_Read Fuzz_Sparql_Parse \
          Fuzz_Sparql_Evaluate

.PHONY: deps build test run release fuzz clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) -j2

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest -j2 --output-on-failure

release: deps
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j2

run: release
	mkdir -p workspace/Dictionaries workspace/Knowledge_Bases workspace/Results
	cd workspace && ../$(RELEASE_DIR)/varnelo

# Every harness in turn, each for FUZZ_TIME seconds over its seeds; a crash stops the run and
# leaves the input that caused it in $(FUZZ_DIR)/crashes/<harness>/.
fuzz: deps
	scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DVARNELO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_DIR) -j2 --target $(FUZZERS)
	set -e; for f in $(FUZZERS); do \
		mkdir -p $(FUZZ_DIR)/crashes/$$f $(FUZZ_DIR)/found/$$f; \
		$(FUZZ_DIR)/fuzz/$$f -max_total_time=$(FUZZ_TIME) -rss_limit_mb=2048 -timeout=10 \
			-artifact_prefix=$(FUZZ_DIR)/crashes/$$f/ \
			$(FUZZ_DIR)/found/$$f $(FUZZ_DIR)/corpus/$$f; \
	done

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR) $(FUZZ_DIR)
