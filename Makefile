# The two entry points a new user needs; everything else is plain CMake.
BUILD_DIR ?= build
RELEASE_DIR ?= build-release
# CI sets this to ON, so that a warning fails the build.
VARNELO_WERROR ?= OFF

.PHONY: deps test-deps build test run release install clean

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

clean:
	rm -rf $(BUILD_DIR) $(RELEASE_DIR)
