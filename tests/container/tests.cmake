# The help-file container: the parsed copy, damaged files, decoding ahead, the
# order of reads and the cache of decoded spans.
tarvolin_add_test(container_archive_test container/archive_test.cpp)
tarvolin_add_test(container_damage_test container/damage_test.cpp)
tarvolin_add_test(container_decode_ahead_test container/decode_ahead_test.cpp)
tarvolin_add_test(container_read_order_test container/read_order_test.cpp)
tarvolin_add_test(container_span_cache_test container/span_cache_test.cpp)
