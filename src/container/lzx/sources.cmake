target_sources(tarvolin_core PRIVATE container/lzx/lzx_decoder.h)
