# `cmake --build build --target format` formats every C++ file of the tree with clang-format;
# `--target check-format` (and tools/check-format.sh, which CI runs) fails on any difference.
find_program(QUIBRANT_CLANG_FORMAT NAMES clang-format clang-format-14)
if(QUIBRANT_CLANG_FORMAT)
  add_custom_target(format
    COMMAND ${CMAKE_COMMAND} -E env CLANG_FORMAT=${QUIBRANT_CLANG_FORMAT} ${PROJECT_SOURCE_DIR}/tools/check-format.sh --fix
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  add_custom_target(check-format
    COMMAND ${CMAKE_COMMAND} -E env CLANG_FORMAT=${QUIBRANT_CLANG_FORMAT} ${PROJECT_SOURCE_DIR}/tools/check-format.sh
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
endif()
