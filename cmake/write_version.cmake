# Run at every build (cmake -P): writes OUTPUT, the C++ source that holds the
# program's VERSION, and rewrites it only when VERSION changes, so that a
# new commit shows in the next build and an unchanged one rebuilds nothing.
#
# VERSION is PROJECT_VERSION and, after a "+":
#   <commit>                    a clean checkout of that commit;
#   <commit>-dirty.<sources>    a checkout with changes in the program's files;
#   sources.<sources>           no git (a source archive);
# where <sources> is the first 12 hexadecimal digits of a SHA-256 over every
# file compiled into the program (by path and content) and the compiler that
# compiled it. Two builds from different sources thus never print the same
# VERSION, and the same sources with the same compiler always do.
#
# Inputs: SOURCE_DIR, PROJECT_VERSION, OUTPUT, COMPILER (id and version),
# TARGET (the platform built for).

# The files compiled into the program, relative to SOURCE_DIR: its sources
# and headers, and the build's own description, without the tests. One
# list, read as file globs for the digest and as git pathspecs for a
# changed checkout, so that the two always cover the same files.
set(program_patterns *.cpp *.h vantrel/*.cpp vantrel/*.h CMakeLists.txt CMakePresets.json
    cmake/*.cmake)
set(globs ${program_patterns})
list(TRANSFORM globs PREPEND "${SOURCE_DIR}/")
file(GLOB program_files RELATIVE "${SOURCE_DIR}" ${globs})
list(FILTER program_files EXCLUDE REGEX "_test\\.cpp$")
list(SORT program_files)

# The short digest of those files and of the compiler.
function(sources_digest out)
  set(listing "compiler ${COMPILER}\ntarget ${TARGET}\n")
  foreach(file IN LISTS program_files)
    file(SHA256 "${SOURCE_DIR}/${file}" sha)
    string(APPEND listing "${sha} ${file}\n")
  endforeach()
  string(SHA256 digest "${listing}")
  string(SUBSTRING "${digest}" 0 12 short)
  set(${out} "${short}" PARENT_SCOPE)
endfunction()

set(build "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  # rev-parse, not describe: no tag can change the text.
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  # Any program file changed, added, removed, untracked or ignored counts:
  # each makes a program that the commit alone would not. Patterns, not the
  # files found, so that a removed file counts too.
  set(pathspecs ${program_patterns})
  list(TRANSFORM pathspecs PREPEND ":(glob)")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain --ignored
                          --untracked-files=all -- ${pathspecs} ":(exclude,glob)**/*_test.cpp"
                  OUTPUT_VARIABLE changes RESULT_VARIABLE status_changes ERROR_QUIET)
  if(status EQUAL 0 AND status_changes EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
    set(build "${commit}")
    if(NOT changes STREQUAL "")
      sources_digest(short)
      set(build "${commit}-dirty.${short}")
    endif()
  endif()
endif()
if(build STREQUAL "")
  sources_digest(short)
  set(build "sources.${short}")
endif()

set(content "// Generated at build time by cmake/write_version.cmake.
#include \"heat_exchander_airflow_pressure_drop.h\"

const char program_version[] = \"${PROJECT_VERSION}+${build}\";
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
