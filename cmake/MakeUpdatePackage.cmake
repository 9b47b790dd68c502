# Makes the signed update package: installs the program folder into STAGE,
# packs its entries (relative paths, pax format, gzip) into PACKAGE and signs
# it with KZSIGN and the private KEY into PACKAGE.sig.
file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB members RELATIVE ${STAGE} ${STAGE}/*)
list(SORT members)
file(REMOVE ${PACKAGE} ${PACKAGE}.sig)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${PACKAGE} --format=pax -- ${members}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${KZSIGN} sign ${KEY} ${PACKAGE}
                COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Update package: ${PACKAGE}")
