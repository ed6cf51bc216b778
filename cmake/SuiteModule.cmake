# suite_module(NAME [STATIC] SOURCES ... [CORE_SOURCES ...] [LIBS ...] [EXPORTS file.map]
#              [DEPENDS target ...]): one library of the suite in the shape they all have, called
# from the library's folder: public headers in include/, private ones beside the sources in src/.
#
# A delivered module (the default) makes
# - NAME, the shared library NAME.so from SOURCES (its exports). It stands on the platform and
#   shows only what the linker version script EXPORTS lists.
# - with CORE_SOURCES, <name>_core (the name in lower case): everything but the exports, a static
#   library that the shared library and the white-box tests link.
# - <name>_headers: an interface target of include/ (and the platform's headers) for callers that
#   load the module by name: they get its header without linking it.
# - a version record of the project's version (suite_version_record, cmake/SuiteTargets.cmake).
# STATIC makes the static library NAME from SOURCES, linked into the modules and programs using it.
#
# LIBS are the link items of the code (of the core where there is one), with their PUBLIC and
# PRIVATE keywords as in target_link_libraries. DEPENDS names the modules and programs the library
# loads or starts by name at run time: they are built with it. In a fuzz build (SUITE_FUZZ) every
# part gets libFuzzer's coverage feedback from the tree-wide compile options.
function(suite_module name)
  cmake_parse_arguments(M "STATIC" "EXPORTS" "SOURCES;CORE_SOURCES;LIBS;DEPENDS" ${ARGN})
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "suite_module(${name}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  set(include_dir ${CMAKE_CURRENT_SOURCE_DIR}/include)
  set(src_dir ${CMAKE_CURRENT_SOURCE_DIR}/src)
  string(TOLOWER ${name} base)

  if(M_STATIC)
    add_library(${name} STATIC ${M_SOURCES})
    target_include_directories(${name} PUBLIC ${include_dir} PRIVATE ${src_dir})
    target_link_libraries(${name} ${M_LIBS})
  else()
    add_library(${base}_headers INTERFACE)
    target_include_directories(${base}_headers INTERFACE ${include_dir})
    suite_shared_library(${name} ${M_SOURCES})
    suite_version_record(${name})
    target_include_directories(${name} PRIVATE ${src_dir})
    target_link_libraries(${name} PUBLIC ${base}_headers)
    # Every other module's header stands on the platform's types and export macros.
    if(NOT name STREQUAL "platform")
      target_link_libraries(${base}_headers INTERFACE platform_headers)
      target_link_libraries(${name} PUBLIC platform)
    endif()
    if(M_CORE_SOURCES)
      add_library(${base}_core STATIC ${M_CORE_SOURCES})
      target_include_directories(${base}_core PRIVATE ${src_dir})
      target_link_libraries(${base}_core PUBLIC ${base}_headers ${M_LIBS})
      target_link_libraries(${name} PRIVATE ${base}_core)
    elseif(M_LIBS)
      target_link_libraries(${name} ${M_LIBS})
    endif()
    if(M_EXPORTS)
      set(map ${CMAKE_CURRENT_SOURCE_DIR}/${M_EXPORTS})
      target_link_options(${name} PRIVATE -Wl,--version-script=${map})
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    endif()
  endif()

  if(M_DEPENDS)
    add_dependencies(${name} ${M_DEPENDS})
  endif()
endfunction()
