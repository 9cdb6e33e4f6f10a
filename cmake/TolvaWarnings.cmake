# Warning, sanitizer and fuzzing flags shared by every target of the project.
add_library(tolva_build_flags INTERFACE)
target_compile_options(tolva_build_flags INTERFACE
  $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
    -Wcast-align -Wnull-dereference -Wimplicit-fallthrough>
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual>)
if(TOLVA_WERROR)
  target_compile_options(tolva_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endif()
if(TOLVA_SANITIZE AND TOLVA_TSAN)
  message(FATAL_ERROR "TOLVA_SANITIZE and TOLVA_TSAN exclude each other: use two build folders")
endif()
if(TOLVA_SANITIZE)
  target_compile_options(tolva_build_flags INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer>)
  target_link_options(tolva_build_flags INTERFACE -fsanitize=address,undefined)
endif()
if(TOLVA_TSAN)
  target_compile_options(tolva_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=thread>)
  target_link_options(tolva_build_flags INTERFACE -fsanitize=thread)
endif()
if(TOLVA_FUZZ)
  # Coverage feedback for libFuzzer from every library; fuzz/ links the fuzzer's main.
  target_compile_options(tolva_build_flags INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>)
  target_link_options(tolva_build_flags INTERFACE -fsanitize=fuzzer-no-link)
endif()
