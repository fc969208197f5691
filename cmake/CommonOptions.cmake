# One interface target carries the language level, warnings and Qt strictness for every target.
add_library(quibrant_options INTERFACE)
target_compile_features(quibrant_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
target_compile_definitions(quibrant_options INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(quibrant_options INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-qual -Wformat=2 -Wmissing-declarations
    -Woverloaded-virtual -Wimplicit-fallthrough -Wundef -Wextra-semi -Wredundant-decls -Wdouble-promotion)
  # GCC's narrowing and duplicate checks (clang's -Wconversion covers much more and is not used).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(quibrant_options INTERFACE
      -Wconversion -Wduplicated-cond -Wduplicated-branches -Wlogical-op)
  endif()
  if(QUIBRANT_WERROR)
    target_compile_options(quibrant_options INTERFACE -Werror)
  endif()
  if(QUIBRANT_FUZZ)
    target_compile_options(quibrant_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(quibrant_options INTERFACE -fsanitize=address,undefined)
  endif()
  if(QUIBRANT_SANITIZE)
    target_compile_options(quibrant_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(quibrant_options INTERFACE -fsanitize=address,undefined)
  endif()
  if(QUIBRANT_TSAN)
    target_compile_options(quibrant_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(quibrant_options INTERFACE -fsanitize=thread)
  endif()
elseif(MSVC)
  target_compile_options(quibrant_options INTERFACE /W4 /utf-8 /permissive-)
endif()
