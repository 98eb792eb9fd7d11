# menu benchmarks
