# SPDX-License-Identifier: MIT
# Removes what the last install from this build folder put in place: each file
# named in MANIFEST (CMake's install_manifest.txt, written by every install),
# under the DESTDIR that install was given (kept in DESTDIR_FILE beside it),
# then the program's own documentation folder (doc/quillbarrow) and its
# subfolders where that leaves them empty. Shared folders such as bin and man1
# stay.
# Usage: cmake -DMANIFEST=build/install_manifest.txt
#              -DDESTDIR_FILE=build/install_destdir.txt -P tools/uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by make install)")
endif()
set(destdir "")
if(EXISTS "${DESTDIR_FILE}")
    file(READ "${DESTDIR_FILE}" destdir)
endif()
# A DESTDIR given now must be the one installed to: the manifest's paths are
# the same for every DESTDIR, so another one would remove the wrong files.
if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT "$ENV{DESTDIR}" STREQUAL "${destdir}")
    message(FATAL_ERROR "The last install went to DESTDIR=\"${destdir}\", not \"$ENV{DESTDIR}\": "
                        "nothing removed")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(installed_file IN LISTS installed)
    set(file "${destdir}${installed_file}")
    if(IS_SYMLINK "${file}" OR EXISTS "${file}")
        message(STATUS "Removing ${file}")
        file(REMOVE "${file}")
    else()
        message(STATUS "Already gone: ${file}")
    endif()
    get_filename_component(folder "${file}" DIRECTORY)
    while(folder MATCHES "/doc/quillbarrow(/|$)" AND IS_DIRECTORY "${folder}")
        file(GLOB left "${folder}/*" "${folder}/.*")
        if(left)
            break()
        endif()
        message(STATUS "Removing ${folder}/")
        file(REMOVE_RECURSE "${folder}")
        get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
endforeach()
