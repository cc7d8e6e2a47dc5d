# libgcrypt, which vantrel/crypto.cpp hashes, keys and draws random bytes
# with, and libgpg-error, through which it reports its errors: imported
# shared libraries (gcrypt::gcrypt, gcrypt::gpg_error). On Linux the
# system's, which the .deb then depends on; on Windows their DLLs, which
# the build puts beside each executable that needs them (so that Wine
# runs it in the build folder) and the package beside the .exe, with their
# licence texts. Without them the configure stops, naming the package.

if(WIN32)
  set(vantrel_gcrypt_package libgcrypt-mingw-w64-dev)
else()
  set(vantrel_gcrypt_package libgcrypt20-dev)
endif()
find_path(GCRYPT_INCLUDE_DIR gcrypt.h)
find_library(GCRYPT_LIBRARY gcrypt)
find_library(GPG_ERROR_LIBRARY gpg-error)
if(NOT GCRYPT_INCLUDE_DIR OR NOT GCRYPT_LIBRARY OR NOT GPG_ERROR_LIBRARY)
  message(FATAL_ERROR "libgcrypt not found: install the Debian package ${vantrel_gcrypt_package}")
endif()

# Defines gcrypt::NAME, imported from the library found at library (the
# import library on Windows, whose DLL, dll, is in the bin folder beside
# its lib folder).
function(vantrel_import_shared name library dll)
  add_library(gcrypt::${name} SHARED IMPORTED GLOBAL)
  if(WIN32)
    get_filename_component(lib_dir "${library}" DIRECTORY)
    find_file(VANTREL_${name}_DLL ${dll} PATHS "${lib_dir}/../bin" NO_DEFAULT_PATH
              NO_CMAKE_FIND_ROOT_PATH)
    if(NOT VANTREL_${name}_DLL)
      message(FATAL_ERROR "${dll} not found beside ${library}: install the Debian package "
                          "${vantrel_gcrypt_package}")
    endif()
    set_target_properties(gcrypt::${name} PROPERTIES IMPORTED_LOCATION "${VANTREL_${name}_DLL}"
                                                     IMPORTED_IMPLIB "${library}")
  else()
    set_target_properties(gcrypt::${name} PROPERTIES IMPORTED_LOCATION "${library}")
  endif()
endfunction()

vantrel_import_shared(gpg_error "${GPG_ERROR_LIBRARY}" libgpg-error-0.dll)
vantrel_import_shared(gcrypt "${GCRYPT_LIBRARY}" libgcrypt-20.dll)
set_target_properties(gcrypt::gcrypt PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${GCRYPT_INCLUDE_DIR}"
                                                INTERFACE_LINK_LIBRARIES gcrypt::gpg_error)

# vantrel_dlls_beside(TARGET)
# Copies the DLLs that the Windows executable TARGET needs into its folder
# after each link; nothing elsewhere.
function(vantrel_dlls_beside target)
  if(WIN32)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different
                               $<TARGET_RUNTIME_DLLS:${target}> $<TARGET_FILE_DIR:${target}>
                       COMMAND_EXPAND_LISTS VERBATIM)
  endif()
endfunction()

# The package's DLLs, and the texts of their licence beside them: the
# LGPL 2.1 that both are under, and each Debian package's copyright file
# (its authors, and the licences of its parts).
function(vantrel_install_dlls)
  if(NOT WIN32)
    return()
  endif()
  set(lgpl /usr/share/common-licenses/LGPL-2.1)
  set(gcrypt_copyright /usr/share/doc/libgcrypt-mingw-w64-dev/copyright)
  set(gpg_error_copyright /usr/share/doc/libgpg-error-mingw-w64-dev/copyright)
  foreach(file IN ITEMS ${lgpl} ${gcrypt_copyright} ${gpg_error_copyright})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} not found: the Windows package carries it beside the DLLs")
    endif()
  endforeach()
  install(FILES "${VANTREL_gcrypt_DLL}" "${VANTREL_gpg_error_DLL}" DESTINATION .)
  install(FILES ${lgpl} DESTINATION . RENAME LGPL-2.1.txt)
  install(FILES ${gcrypt_copyright} DESTINATION . RENAME libgcrypt-copyright.txt)
  install(FILES ${gpg_error_copyright} DESTINATION . RENAME libgpg-error-copyright.txt)
endfunction()
