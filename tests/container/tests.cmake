include(container/lzx.cmake)
include(container/archive.cmake)
