# The two entry points a new user needs; everything else is plain CMake.
BUILD_DIR ?= build
RELEASE_DIR ?= build-release

.PHONY: deps build test run release clean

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

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR)
