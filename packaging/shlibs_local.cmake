# Run by CPack once the files are staged, before the packages are made: puts the shlibs.local
# override where dpkg-shlibdeps looks for it (debian/ in the working folder of each
# component's package), so that the library it names gets its version there.
file(GLOB components LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(component IN LISTS components)
    if(IS_DIRECTORY "${component}")
        file(MAKE_DIRECTORY "${component}/debian")
        file(COPY_FILE "${CPACK_QUORVEL_SHLIBS_LOCAL}" "${component}/debian/shlibs.local")
    endif()
endforeach()
