# Run at build time (cmake -P) over the object files of the sources whose
# arithmetic makes a limit: stops the build where the compiler fused an
# a*b+c of theirs into one multiply-add anyway, so that no build with a
# limit of its own comes out. vantrel/uncontracted.h forbids contraction in
# those sources; Clang ignores that under -ffp-contract=fast (and
# -ffast-math, which the header refuses itself) and offers nothing in the
# source that it would heed. The x86-64 fused multiply-adds are the VEX
# instructions vfmadd..., vfmsub..., vfnmadd... and vfnmsub...
#
# Inputs: OBJDUMP, OBJECTS (the object files, a list), STAMP (touched when
# every object is clean, so that the check runs again only when one
# changes).
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${object}"
                  OUTPUT_VARIABLE code ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot disassemble ${object} with ${OBJDUMP}: ${error}")
  endif()
  string(REGEX MATCHALL "[ \t]vfn?m(add|sub)[a-z0-9]*" fused "${code}")
  list(LENGTH fused count)
  if(count GREATER 0)
    get_filename_component(name "${object}" NAME)
    message(FATAL_ERROR
            "${name} holds fused multiply-adds (${count}), where the source forbids contraction: "
            "the compiler ignored vantrel/uncontracted.h (Clang does under -ffp-contract=fast). "
            "Build without -ffp-contract=fast and -ffast-math.")
  endif()
endforeach()
file(TOUCH "${STAMP}")
