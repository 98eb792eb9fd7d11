# the help-file container: header, directory, sections, the parsed copy
target_sources(tarvolin_core PRIVATE
  container/archive_registry.h
  container/archive_registry.cpp
  container/byte_source.h
  container/byte_source.cpp
  container/byte_source_posix.cpp
  container/chm_archive.h
  container/chm_archive.cpp
  container/compressed_section.h
  container/compressed_section.cpp
  container/container_error.h
  container/control_data.h
  container/control_data.cpp
  container/directory.h
  container/directory.cpp
  container/entry_reader.h
  container/entry_reader.cpp
  container/itsf_header.h
  container/itsf_header.cpp
  container/name_list.h
  container/name_list.cpp
  container/reset_table.h
  container/reset_table.cpp
  container/span_cache.h
  container/span_cache.cpp
)
