# tolva_library(NAME DIR [DEPS ...]): a static library of every .cpp/.c/.S file in DIR.
# Sources are globbed so that adding a file to a layer needs no edit here.
function(tolva_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE tolva_build_flags ${ARG_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# tolva_tests(DIR LIBS ...): one test executable per DIR/*_test.cpp, each registered with CTest.
# One executable per file keeps a broken test file from blocking the others.
function(tolva_tests dir)
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(stem ${source} NAME_WE)
    set(target ${dir}_${stem})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main tolva_build_flags)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_definitions(${target} PRIVATE
      TOLVA_TEST_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/${dir}/fixtures"
      TOLVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${dir}/${stem} COMMAND ${target})
    set_tests_properties(${dir}/${stem} PROPERTIES LABELS ${dir} TIMEOUT 600)
  endforeach()
endfunction()
