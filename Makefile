# make run: install what is missing, build, start the editor.
# make test: the same, then every test under a virtual X server.
# make soak STEPS=N SEED=S: more seeded steps of the soak.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench fuzz soak clean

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

# make soak STEPS=N SEED=S: the seeded soak of the test suite, longer or from another seed.
STEPS ?= 10000
SEED ?= 1
soak: build
	cd $(BUILD) && VEMMO_SOAK_STEPS=$(STEPS) VEMMO_SOAK_SEED=$(SEED) \
	  xvfb-run -a -s "-screen 0 1280x1024x24" tests/soak/test_soak \
	  --gtest_filter='SoakTest.SeededStepsKeepTheDocumentWhole'

bench: build
	scripts/bench.sh $(BUILD)

fuzz: deps
	scripts/fuzz.sh $${FUZZ_SECONDS:-60}

clean:
	rm -rf $(BUILD)
