# Run by CPack on the package's staging folder, after it has stripped the programs: removes the
# .comment section, the compilers' and the C library's version strings, which strip leaves in
# and no program reads (Debian's packaging tools remove it too).
file(GLOB programs ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*)
if(NOT programs)
    message(FATAL_ERROR "no program in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${programs})
    execute_process(COMMAND ${CPACK_KINSMITH_OBJCOPY} --remove-section=.comment ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
