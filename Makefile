# make run: install what is missing, build, start the editor.
# make test: the same, then every test under a virtual X server.
# make install [PREFIX=/usr/local] [DESTDIR=...]; make package: the .deb, in the build folder.
# make soak STEPS=N SEED=S: the seeded soak of the test suite, longer or from another seed.
# make test-asan: the whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# in its own build folder; the leaks of Tcl/Tk and the X libraries are suppressed.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: deps configure build run test test-asan bench fuzz soak clean install package

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/vemmo_svg

test: build
	@scripts/install-deps.sh --test
	cd $(BUILD) && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(if $(DESTDIR),$(abspath $(DESTDIR)))" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: build
	cd $(BUILD) && cpack -G DEB

STEPS ?= 10000
SEED ?= 1
soak: build
	cd $(BUILD) && VEMMO_SOAK_STEPS=$(STEPS) VEMMO_SOAK_SEED=$(SEED) \
	  xvfb-run -a -s "-screen 0 1280x1024x24" tests/soak/test_soak \
	  --gtest_filter='SoakTest.SeededStepsKeepTheDocumentWhole'

ASAN_BUILD ?= build-asan
SANITIZE = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SAN_ENV = ASAN_OPTIONS=detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVEMMO_BUILD_BENCH=OFF \
	  -DCMAKE_C_FLAGS="$(SANITIZE) -O1" -DCMAKE_CXX_FLAGS="$(SANITIZE) -O1" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" > /dev/null
	@$(SAN_ENV) cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SAN_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --output-on-failure -j $(JOBS)

bench: build
	scripts/bench.sh $(BUILD)

fuzz: deps
	scripts/fuzz.sh $${FUZZ_SECONDS:-60}

clean:
	rm -rf $(BUILD)
