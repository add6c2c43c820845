# Front door for newcomers: `make run [P=dc|ac|tf|tr]` and `make test`.
BUILD  ?= build
P      ?= dc
ARGS   ?=
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
PROGRAMS := dc ac tf tr
# make install: where the suite goes (DESTDIR, if given, is put before it).
PREFIX ?= /usr/local
DEB_BUILD ?= build-deb

# The builds below are make's children: their "Entering directory" lines say
# nothing to a user.
MAKEFLAGS += --no-print-directory

.PHONY: all build setup setup-test setup-package setup-bench run test install deb bench fuzz memcheck clean

# A wrong program is refused before anything is set up or built.
ifneq ($(filter run,$(MAKECMDGOALS)),)
ifeq ($(filter $(P),$(PROGRAMS)),)
$(error P=$(P) is no program: use P=dc, P=ac, P=tf or P=tr)
endif
endif

all: build

# The programs need fewer packages than the tests: make run asks only for theirs.
setup:
	@tools/setup.sh

setup-test:
	@tools/setup.sh test

setup-package:
	@tools/setup.sh package

setup-bench:
	@tools/setup.sh bench

$(BUILD)/CMakeCache.txt: | setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: setup $(BUILD)/CMakeCache.txt
	@tools/quiet_build.sh $(BUILD) -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS)) zarbnet zarb_manual_pages

# The programs complete typed names to 8 characters in the current folder, so they
# run in work/ (ignored by git), which holds copies of the example circuits.
# A program ended by end of input (Ctrl-D) exits with status 1: no error for make.
run: build
	@mkdir -p work
	@for f in examples/*; do [ -f "$$f" ] && [ ! -e "work/$$(basename "$$f")" ] && cp "$$f" work/ ; done; true
	@cd work && { $(abspath $(BUILD))/zarb$(P) $(ARGS); status=$$?; [ $$status -le 1 ] || exit $$status; }

# Configured again, so that test packages installed since the first build are found.
test: setup-test $(BUILD)/CMakeCache.txt
	@cmake -S . -B $(BUILD) >/dev/null
	@tools/quiet_build.sh $(BUILD) -j $(JOBS)
	@tools/run_tests.sh $(BUILD) --output-on-failure -j $(JOBS)

# The programs, their manual pages and the examples under PREFIX (the pages
# name the examples folder, so the build is configured for that prefix; only
# when it changes, so that `sudo make install` after a build rewrites nothing).
install: setup $(BUILD)/CMakeCache.txt
	@grep -qxF 'CMAKE_INSTALL_PREFIX:PATH=$(abspath $(PREFIX))' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX)) >/dev/null
	@tools/quiet_build.sh $(BUILD) -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS)) zarbnet zarb_manual_pages
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD)

# A Debian package of an optimised build for /usr, in $(DEB_BUILD)/.
deb: setup setup-package
	@cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	       -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
	@tools/quiet_build.sh $(DEB_BUILD) -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS)) zarbnet zarb_manual_pages
	@cd $(DEB_BUILD) && { cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }; } && \
	  echo "Package: $$(ls $(abspath $(DEB_BUILD))/zarb_*.deb)"

# The benchmarks, in an optimised build of their own: the Google Benchmark
# programs of bench/, then whole processes against ngspice (bench/end_to_end.py)
# and the analyses in process against scipy (bench/versus_scipy.py, with
# Debian's python3, for which tools/setup.sh bench installs python3-scipy).
BENCH_BUILD ?= build-bench
RUNS ?= 30
ROUNDS ?= 15
BENCH_PYTHON ?= /usr/bin/python3
bench: setup-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DZARB_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_BUILD)/bench/*_bench; do echo "== $$b"; $$b || exit 1; done
	python3 bench/end_to_end.py $(BENCH_BUILD) --runs $(RUNS)
	$(BENCH_PYTHON) bench/versus_scipy.py $(BENCH_BUILD) --rounds $(ROUNDS)

# Every fuzz target for FUZZ_SECONDS each (a few minutes by default); see the
# README's Reliability section.
FUZZ_SECONDS ?= 180
fuzz: setup-test
	tools/fuzz.sh $(FUZZ_SECONDS)

# The transcript tests once under valgrind's memcheck, on an unoptimised build
# linked dynamically (memcheck follows malloc through the shared C library).
memcheck: setup-test
	cmake -S . -B build-memcheck -DCMAKE_BUILD_TYPE=Debug -DZARB_STATIC=OFF >/dev/null
	cmake --build build-memcheck -j $(JOBS) --target $(addprefix zarb,$(PROGRAMS))
	tools/memcheck.sh build-memcheck

clean:
	rm -rf $(BUILD) $(DEB_BUILD) $(BENCH_BUILD)
