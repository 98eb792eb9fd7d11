# Small pieces every layer uses.
target_sources(tarvolin_core PRIVATE
  common/blank_text.h
  common/site_links.h
  common/byte_reader.h
  common/byte_bounded_queue.h
  common/version.h
  common/version.cpp
  common/message_pump.h
  common/message_pump.cpp
)
set_source_files_properties(common/version.cpp PROPERTIES
  COMPILE_DEFINITIONS TARVOLIN_VERSION="${PROJECT_VERSION}")
