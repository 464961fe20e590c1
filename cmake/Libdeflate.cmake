# libdeflate, compiled for this build's target from the upstream tarball
# that tools/fetch-libdeflate takes from Debian's source package and checks
# by its pinned SHA-256 (a tarball already fetched is only checked). Its
# own sources, built with its own flags (not ours): the deflate and
# inflate of raw streams and the CRC-32, no zlib or gzip wrappers.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/fetch-libdeflate
                OUTPUT_VARIABLE libdeflate_tarball OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE libdeflate_failed)
if(libdeflate_failed)
  message(FATAL_ERROR "libdeflate's tarball could not be fetched (tools/fetch-libdeflate)")
endif()
string(REGEX REPLACE ".*/libdeflate_([0-9.]+)\\.orig\\.tar\\.gz$" "\\1" libdeflate_version
       "${libdeflate_tarball}")
set(libdeflate_dir ${CMAKE_BINARY_DIR}/libdeflate/libdeflate-${libdeflate_version})
if(NOT EXISTS ${libdeflate_dir}/libdeflate.h)
  file(ARCHIVE_EXTRACT INPUT ${libdeflate_tarball} DESTINATION ${CMAKE_BINARY_DIR}/libdeflate)
endif()
add_library(libdeflate STATIC
  ${libdeflate_dir}/lib/utils.c ${libdeflate_dir}/lib/x86/cpu_features.c
  ${libdeflate_dir}/lib/arm/cpu_features.c ${libdeflate_dir}/lib/deflate_compress.c
  ${libdeflate_dir}/lib/deflate_decompress.c ${libdeflate_dir}/lib/crc32.c)
target_include_directories(libdeflate SYSTEM PUBLIC ${libdeflate_dir})
# Its own release flags: -O3 makes it slower.
target_compile_options(libdeflate PRIVATE -O2)
set_target_properties(libdeflate PROPERTIES OUTPUT_NAME deflate C_STANDARD 99
                                            POSITION_INDEPENDENT_CODE ON)
# Windows 10 and 11 run only on processors with SSE2, which libdeflate's
# match finder uses where the compiler may.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  target_compile_options(libdeflate PRIVATE -msse2)
endif()
