target_sources(tarvolin_core PRIVATE
  platform/codepage.h
  platform/codepage.cpp
  platform/codepage_native.h
  platform/codepage_posix.cpp
  platform/charset_table.h
  platform/charset_table.cpp
  platform/codepage_fallback.h
  platform/codepage_fallback.cpp
  platform/terminal_text.h
  platform/terminal_text.cpp
  platform/utf.h
  platform/utf.cpp
  platform/number_format.h
  platform/number_format.cpp
  platform/number_format_posix.cpp
)
