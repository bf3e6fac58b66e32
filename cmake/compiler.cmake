# Language level, warnings and instrumentation, the same for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror)
# Designated initialisers leave out the members that keep their defaults.
add_compile_options(-Wno-missing-field-initializers)
# No fused multiply-add: the same data print the same figures on every processor.
add_compile_options(-ffp-contract=off)
# Nothing reads errno after a mathematical function; without it, square roots can be vectorised.
add_compile_options(-fno-math-errno)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 sees an overlap in "text" + std::string that is not there (its bug 105329).
  add_compile_options(-Wno-restrict)
  add_compile_options($<$<CONFIG:Release>:-fvect-cost-model=dynamic>)
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # libstdc++ 12 calls its own deprecated get_temporary_buffer in std::stable_sort.
  add_compile_options(-Wno-deprecated-declarations)
endif()

if(DURVOMAT_SANITIZE)
  set(checks -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  add_compile_options(${checks} -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(${checks})
endif()

if(DURVOMAT_FUZZ)
  add_compile_options(-O1 -fsanitize=fuzzer-no-link)
endif()
