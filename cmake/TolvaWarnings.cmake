# Warning and sanitizer flags shared by every target of the project.
add_library(tolva_build_flags INTERFACE)
target_compile_options(tolva_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wcast-align -Wnull-dereference -Wimplicit-fallthrough>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>)
if(TOLVA_WERROR)
  target_compile_options(tolva_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
if(TOLVA_SANITIZE)
  target_compile_options(tolva_build_flags INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer>)
  target_link_options(tolva_build_flags INTERFACE -fsanitize=address,undefined)
endif()
