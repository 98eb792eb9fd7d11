target_sources(tarvolin_core PRIVATE storage/HH_ITS.h)
include(storage/its.cmake)
target_sources(tarvolin_core PRIVATE
  storage/uSystemHelper.h
  storage/uSystemHelper.cpp
  storage/uCHM.h
  storage/uCHM.cpp
  storage/storage_access.h
  storage/storage_access.cpp
)
