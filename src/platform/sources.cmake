# Everything that differs by operating system lives in this folder.
include(platform/codepage.cmake)
include(platform/system.cmake)
