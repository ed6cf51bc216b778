# suite_resources(TARGET RESOURCES type id file [type id file ...]): compiles resource files into a
# module as its resource table (platform/module_resource.h), through a source generated at build
# time that follows the files. `type` is BITMAP, RCDATA or a number; `file` is relative to the
# calling folder. A bitmap is a BMP file, kept as the resource compiler keeps it (without its
# 14-byte file header), or a PNG file, kept whole; any other type keeps its file as it is. The
# resources of a static library become part of each module that links it (the program, its tests).
function(suite_resources target)
  cmake_parse_arguments(R "" "" "RESOURCES" ${ARGN})
  list(LENGTH R_RESOURCES count)
  math(EXPR rest "${count} % 3")
  if(R_UNPARSED_ARGUMENTS OR count EQUAL 0 OR NOT rest EQUAL 0)
    message(FATAL_ERROR "suite_resources(${target}): RESOURCES takes triples of type, id and file")
  endif()
  set(manifest "")
  set(files "")
  while(R_RESOURCES)
    list(POP_FRONT R_RESOURCES type id file)
    if(type STREQUAL "BITMAP")
      set(type 2)
    elseif(type STREQUAL "RCDATA")
      set(type 10)
    endif()
    if(NOT type MATCHES "^[0-9]+$" OR NOT id MATCHES "^[0-9]+$" OR type GREATER 65535 OR id GREATER 65535)
      message(FATAL_ERROR "suite_resources(${target}): type ${type} and id ${id} must be numbers up to 65535")
    endif()
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(APPEND manifest "${type}|${id}|${file}\n")
    list(APPEND files ${file})
  endwhile()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  file(CONFIGURE OUTPUT ${dir}/manifest.txt CONTENT "${manifest}")
  add_custom_command(OUTPUT ${dir}/resources.cpp
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${dir}/manifest.txt -DOUTPUT=${dir}/resources.cpp
            -P ${SUITE_RESOURCE_GENERATOR}
    DEPENDS ${files} ${dir}/manifest.txt ${SUITE_RESOURCE_GENERATOR}
    COMMENT "Compiling the resources of ${target}"
    VERBATIM)
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "STATIC_LIBRARY")
    target_sources(${target} INTERFACE ${dir}/resources.cpp)
  else()
    target_sources(${target} PRIVATE ${dir}/resources.cpp)
  endif()
endfunction()
set(SUITE_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/GenerateResources.cmake)
