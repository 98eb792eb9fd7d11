# the storage component
target_sources(tarvolin_core PRIVATE
  storage/HH_ITS.cpp
)
