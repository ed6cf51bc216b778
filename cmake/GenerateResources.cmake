# Writes OUTPUT, the resource table of one module, from MANIFEST (lines of "type|id|file"); run by
cmake_minimum_required(VERSION 3.25)
# suite_resources() at build time.
file(STRINGS ${MANIFEST} lines)
set(arrays "")
set(entries "")
set(seen "")
set(index 0)
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" fields "${line}")
  list(GET fields 0 type)
  list(GET fields 1 id)
  list(GET fields 2 file)
  if("${type}:${id}" IN_LIST seen)
    message(FATAL_ERROR "resource ${id} of type ${type} is given twice")
  endif()
  list(APPEND seen "${type}:${id}")
  file(READ ${file} hex HEX)
  if(type EQUAL 2)
    string(SUBSTRING "${hex}" 0 16 signature)
    if(signature MATCHES "^424d")
      string(SUBSTRING "${hex}" 28 -1 hex)  # the BMP file header is not part of the resource
    elseif(NOT signature STREQUAL "89504e470d0a1a0a")
      message(FATAL_ERROR "${file}: a bitmap resource is a BMP or PNG file")
    endif()
  endif()
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  endif()
  string(APPEND arrays "alignas(8) const BYTE kResource${index}[] = {\n    ${bytes}};\n")
  string(APPEND entries "    {${type}, ${id}, kResource${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Generated from the module's resource files by suite_resources(); do not edit.
#include \"platform/module_resource.h\"

namespace {

${arrays}
const platform::ResourceEntry kResources[] = {
${entries}};
const platform::ModuleResourceTable g_resources(kResources);

}  // namespace
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
