target_sources(tarvolin_core PRIVATE
  container/lzx/lzx_error.h
  container/lzx/lzx_decoder.h
  container/lzx/lzx_decoder.cpp
  container/lzx/bit_reader.h
  container/lzx/huffman_table.h
  container/lzx/huffman_table.cpp
  container/lzx/position_slots.h
  container/lzx/e8_translation.h
  container/lzx/e8_translation.cpp
)
