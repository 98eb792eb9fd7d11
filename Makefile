# Tarvolin: the two commands of the README, and the steps they are made of.
#   make demo   install what is missing, build, decode the bundled sample with its menu into out/
#   make test   install what is missing, build, run every test (also under the sanitizers)
#   make build  build only; the programs land in build/bin/
#   make install  build, then install both programs (stripped), the desktop
#               entry, the icon (SVG and PNG sizes), the AppStream metainfo and
#               the manual pages under $(PREFIX) (staged below $(DESTDIR));
#               install-strip is the same, by its usual name

BUILD      ?= build
ASAN_BUILD ?= build-asan
SAMPLE     ?= samples/tarvolin-sample.chm
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=
WERROR     ?= $(if $(TARVOLIN_WERROR),$(TARVOLIN_WERROR),OFF)

.PHONY: all build deps demo test test-main test-asan bench fuzz clean install install-strip screenshots

all: build

deps:
	scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_WERROR=$(WERROR)

build: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

install-strip: install

# The README's pictures of the window's three pages, rendered offscreen.
screenshots: build
	scripts/make-screenshots $(BUILD)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVOLIN_SANITIZE=ON \
	  -DTARVOLIN_WERROR=$(WERROR)

demo: deps build
	rm -rf out && mkdir -p out
	$(BUILD)/bin/tarvolin-cli -menu $(SAMPLE) out
	@echo
	@echo "Decoded into:   $(CURDIR)/out/$(basename $(notdir $(SAMPLE)))/"
	@echo "Contents menu:  $(CURDIR)/out/$(basename $(notdir $(SAMPLE))).html"

test: deps
	$(MAKE) test-main test-asan

test-main: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) -LE 'browser|damage'

bench: deps
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVOLIN_BENCH=ON -DTARVOLIN_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	bench/run

fuzz:
	CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVOLIN_FUZZ=ON -DTARVOLIN_TESTS=OFF -DTARVOLIN_APPS=OFF
	cmake --build build-fuzz -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz out
