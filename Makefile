# Front door for newcomers: `make run [P=dc|ac|tf|tr]` and `make test`.
BUILD  ?= build
P      ?= dc
ARGS   ?=
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PROGRAMS := dc ac tf tr

.PHONY: all build setup setup-test run test fuzz memcheck clean

all: build

# The programs need fewer packages than the tests: make run asks only for theirs.
setup:
	@tools/setup.sh

setup-test:
	@tools/setup.sh test

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS)) zarbnet

# The programs complete typed names to 8 characters in the current folder, so they
# run in work/ (ignored by git), which holds copies of the example circuits.
# A program ended by end of input (Ctrl-D) exits with status 1: no error for make.
run: build
	@case " $(PROGRAMS) " in *" $(P) "*) ;; *) echo "P must be one of: $(PROGRAMS)"; exit 2;; esac
	@mkdir -p work
	@for f in examples/*; do [ -f "$$f" ] && [ ! -e "work/$$(basename "$$f")" ] && cp "$$f" work/ ; done; true
	@cd work && { $(abspath $(BUILD))/zarb$(P) $(ARGS); status=$$?; [ $$status -le 1 ] || exit $$status; }

# Configured again, so that test packages installed since the first build are found.
test: setup-test $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS each (a few minutes by default); see the
# README's Reliability section.
FUZZ_SECONDS ?= 180
fuzz: setup-test
	tools/fuzz.sh $(FUZZ_SECONDS)

# The transcript tests once under valgrind's memcheck, on an unoptimised build.
memcheck: setup-test
	cmake -S . -B build-memcheck -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build-memcheck -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS))
	tools/memcheck.sh build-memcheck

clean:
	rm -rf $(BUILD)
