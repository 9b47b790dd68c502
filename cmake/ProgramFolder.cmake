# The program folder as a whole: what `cmake --install` copies to the prefix
# (the prefix itself is the program folder, laid out as bin/ is), and the
# update package made of it.
#
# UPDATE.ini tells the update installer the version of the folder it lies in;
# it is written into bin/ too, so a build folder can be updated like an
# installed one.
#
# Included before the deliverables, which may use the names below;
# kestrune_program_folder() is called after them, when their targets exist.
set(KESTRUNE_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(KESTRUNE_MANUFACTURER "Kestrune developers")
set(KESTRUNE_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/UPDATE.ini.in ${KESTRUNE_OUTPUT_DIR}/UPDATE.ini @ONLY)
set(KESTRUNE_UPDATE_SIGNING_KEY "${PROJECT_SOURCE_DIR}/testdata/update/test.key" CACHE FILEPATH
    "Private key that update-package signs packages with")
set(KESTRUNE_UPDATE_STAGE ${CMAKE_BINARY_DIR}/update-package/stage)
set(KESTRUNE_UPDATE_PACKAGE
    ${CMAKE_BINARY_DIR}/update-package/${PROJECT_NAME}-${PROJECT_VERSION}-linux-${KESTRUNE_ARCHITECTURE}.tar.gz)

function(kestrune_program_folder)
  get_property(kestrune_components GLOBAL PROPERTY KESTRUNE_COMPONENTS)
  set(kestrune_program_targets)
  foreach(candidate QuorBase kplatform_ui KestruneRes Kestrune QuorZadUpdater ${kestrune_components})
    if(TARGET ${candidate})
      list(APPEND kestrune_program_targets ${candidate})
    endif()
  endforeach()
  install(TARGETS ${kestrune_program_targets} RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${KESTRUNE_OUTPUT_DIR}/UPDATE.ini DESTINATION .)
  install(DIRECTORY ${KESTRUNE_OUTPUT_DIR}/Data DESTINATION . OPTIONAL)

  # update-package: Kestrune-<version>-linux-<architecture>.tar.gz and its .sig
  # in update-package/, made from an install into update-package/stage. The
  # default key is the repository's test key, which only test builds of the
  # updater trust; a release names the publisher's private key instead.
  if(TARGET kzsign)
    add_custom_command(
      OUTPUT ${KESTRUNE_UPDATE_PACKAGE} ${KESTRUNE_UPDATE_PACKAGE}.sig
      COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${KESTRUNE_UPDATE_STAGE}
              -DPACKAGE=${KESTRUNE_UPDATE_PACKAGE} -DKZSIGN=$<TARGET_FILE:kzsign> -DKEY=${KESTRUNE_UPDATE_SIGNING_KEY}
              -P ${KESTRUNE_CMAKE_DIR}/MakeUpdatePackage.cmake
      DEPENDS kzsign ${kestrune_program_targets} ${KESTRUNE_OUTPUT_DIR}/UPDATE.ini
              ${KESTRUNE_CMAKE_DIR}/MakeUpdatePackage.cmake ${KESTRUNE_UPDATE_SIGNING_KEY}
      COMMENT "Making the signed update package"
      VERBATIM)
    add_custom_target(update-package DEPENDS ${KESTRUNE_UPDATE_PACKAGE})
  endif()
endfunction()
