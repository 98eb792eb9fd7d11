# storage benchmarks
