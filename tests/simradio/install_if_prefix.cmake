# Copies DLL into DEST when DEST exists (the build tree's Wine prefix, once it has been made).
if(IS_DIRECTORY "${DEST}")
  file(COPY "${DLL}" DESTINATION "${DEST}")
endif()
