# Run at every build (cmake -P): writes OUTPUT, the C++ source that holds the
# program's VERSION, and rewrites it only when VERSION changes, so that a
# new commit shows in the next build and an unchanged one rebuilds nothing.
# VERSION is PROJECT_VERSION, followed in a git checkout by "+" and the
# abbreviated commit hash, and "-dirty" when the work tree has changes; a
# build from a source archive without git gives PROJECT_VERSION alone.
#
# Inputs: SOURCE_DIR, PROJECT_VERSION, OUTPUT.
set(version "${PROJECT_VERSION}")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SOURCE_DIR}/.git")
  # --exclude='*' leaves every tag out, so the hash comes out the same
  # whatever tags the repository holds.
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty
                          --exclude=*
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND commit MATCHES "^[0-9a-f]+(-dirty)?$")
    set(version "${version}+${commit}")
  endif()
endif()
set(content "// Generated at build time by cmake/write_version.cmake.
#include \"heat_exchander_airflow_pressure_drop.h\"

const char program_version[] = \"${version}\";
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
