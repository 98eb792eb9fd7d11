# the storage component
target_sources(tarvolin_core PRIVATE
  storage/its_storage.cpp
)
