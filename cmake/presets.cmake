# Reads CMakePresets.json for the Makefile, CI and cmake/setup.sh, with
# nothing but CMake, so that a fresh machine needs no Python for it.
#   cmake -P cmake/presets.cmake
#     the other systems: the configure presets that inherit, at any depth,
#     the hidden preset "port"
#   cmake -DPACKAGES=NAME -P cmake/presets.cmake
#     the Debian packages that preset NAME needs, as it and the presets it
#     inherits name them under "vendor": {"debian.org/packages": [...]};
#     NAME "ports" gives those of every other system
# Each prints its names on one line, separated by blanks.
cmake_minimum_required(VERSION 3.25)
file(READ ${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json json)
string(JSON count LENGTH "${json}" configurePresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON preset GET "${json}" configurePresets ${i})
  string(JSON name GET "${preset}" name)
  set("preset_${name}" "${preset}")
  list(APPEND names ${name})
endforeach()

# The presets that NAME inherits, at any depth, and NAME itself.
function(lineage name out)
  set(found ${name})
  string(JSON parents ERROR_VARIABLE none GET "${preset_${name}}" inherits)
  if(none STREQUAL "NOTFOUND" AND parents MATCHES "^\\[")
    string(JSON n LENGTH "${parents}")
    math(EXPR n "${n} - 1")
    foreach(i RANGE ${n})
      string(JSON parent GET "${parents}" ${i})
      lineage(${parent} more)
      list(APPEND found ${more})
    endforeach()
  elseif(none STREQUAL "NOTFOUND")
    lineage(${parents} more)
    list(APPEND found ${more})
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(ports)
foreach(name IN LISTS names)
  string(JSON hidden ERROR_VARIABLE none GET "${preset_${name}}" hidden)
  lineage(${name} parents)
  if(NOT hidden AND "port" IN_LIST parents)
    list(APPEND ports ${name})
  endif()
endforeach()

if(NOT DEFINED PACKAGES)
  set(result ${ports})
else()
  set(wanted ${PACKAGES})
  if(PACKAGES STREQUAL "ports")
    set(wanted ${ports})
  elseif(NOT DEFINED "preset_${PACKAGES}")
    message(FATAL_ERROR "no configure preset ${PACKAGES}")
  endif()
  set(result)
  foreach(name IN LISTS wanted)
    lineage(${name} parents)
    foreach(parent IN LISTS parents)
      string(JSON list ERROR_VARIABLE none
             GET "${preset_${parent}}" vendor debian.org/packages)
      if(none STREQUAL "NOTFOUND")
        string(JSON n LENGTH "${list}")
        math(EXPR n "${n} - 1")
        foreach(i RANGE ${n})
          string(JSON package GET "${list}" ${i})
          list(APPEND result ${package})
        endforeach()
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES result)
endif()
list(JOIN result " " line)
execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
