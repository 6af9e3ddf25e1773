# The OPL3 core compiled from its C source, which src/web/install-deps fetches into
# ZUZAD_WEB_DEPS (no wasm build of the library exists).
set(ZUZAD_WEB_DEPS "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "What src/web/install-deps fetched")
set(opl_source "${ZUZAD_WEB_DEPS}/opl/nukedopl.c")
if(NOT EXISTS "${opl_source}")
  message(FATAL_ERROR "${opl_source} is missing: run src/web/install-deps first")
endif()
add_library(opl_core STATIC "${opl_source}")
target_include_directories(opl_core SYSTEM PUBLIC "${ZUZAD_WEB_DEPS}/opl")
# Not beside the site's files.
set_target_properties(opl_core PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/opl_core)
