# One line per fuzz target: tarvolin_fuzzer(<name>) builds fuzz/<name>_fuzz.cpp, whose
# LLVMFuzzerTestOneInput takes one input, and replays fuzz/corpus/<name>/ as a test.
tarvolin_fuzzer(sitemap)
tarvolin_fuzzer(system)
tarvolin_fuzzer(container)
tarvolin_fuzzer(lzx)
tarvolin_fuzzer(job)
