include(storage/its.cmake)
target_sources(tarvolin_core PRIVATE
  storage/uSystemHelper.h
  storage/uCHM.h
)
