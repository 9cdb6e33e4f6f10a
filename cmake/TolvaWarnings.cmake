# Warning and sanitizer flags shared by every target of the project.
add_library(tolva_build_flags INTERFACE)
target_compile_options(tolva_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Woverloaded-virtual -Wnull-dereference
    -Wimplicit-fallthrough>)
# -Wold-style-cast and friends are C++ only; strip them for C sources.
target_compile_options(tolva_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C>:-Wno-old-style-cast>)
if(TOLVA_WERROR)
  target_compile_options(tolva_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
if(TOLVA_SANITIZE)
  target_compile_options(tolva_build_flags INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer>)
  target_link_options(tolva_build_flags INTERFACE -fsanitize=address,undefined)
endif()
