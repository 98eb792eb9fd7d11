# The storage component (its_storage) over the container, the system data and
# the help-file readers.
target_sources(tarvolin_core PRIVATE
  storage/its_storage.h
  storage/its_storage.cpp
  storage/system_data.h
  storage/system_data.cpp
  storage/reader_types.h
  storage/help_file_reader.h
  storage/help_file_reader.cpp
  storage/chm_reader.h
  storage/chm_reader.cpp
  storage/contents_reader.h
  storage/contents_reader.cpp
  storage/sitemap_files.h
  storage/sitemap_files.cpp
  storage/topic_titles.h
  storage/topic_titles.cpp
  storage/latin1_references.h
  storage/latin1_references.cpp
  storage/storage_access.h
  storage/storage_access.cpp
)
