include(storage/fixtures.cmake)
include(storage/readers.cmake)
